// A ladder's output names: one spelling per distance, worked out by hand from the metres.
#include "dsp/ParameterScales.h"
#include "motion/LadderNames.h"

#include <gtest/gtest.h>

using namespace farsound;

TEST (LadderNames, MetresToATenthBelowAKilometreAndKilometresToAMetreAbove)
{
    const struct
    {
        double metres;
        const char* name;
    } cases[] = {
        { 30.0, "30m" },          { 2.5, "2.5m" },       { 299.94, "299.9m" }, { 299.96, "300m" }, // a tenth, no trailing zero
        { 299.9232, "299.9m" },   { 999.93, "999.9m" },  { 999.97, "1km" },    { 1000.0, "1km" },  // 984 ft; the change of unit
        { 1500.0, "1.5km" },      { 1234.4, "1.234km" }, { 3000.0, "3km" },    { 20000.0, "20km" },
        { 32186.88, "32.187km" }, // 20 miles, the farthest
    };
    for (const auto& c : cases)
        EXPECT_EQ (distanceName ((float) scales::normalisedDistanceForMetres (c.metres)), c.name) << c.metres << " m";
    EXPECT_EQ (ladderFileName ("door", (float) scales::normalisedDistanceForMetres (300.0), "wav"), "door@300m.wav");
    EXPECT_EQ (ladderFileName ("take 2", (float) scales::normalisedDistanceForMetres (1500.0), "aif"), "take 2@1.5km.aif");
}
