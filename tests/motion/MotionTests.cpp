// The motion texts every front end reads (a path's times, a pass-by's speed and moment) and the
// distance a moving source is at, against hand-worked values.
#include "motion/MotionPath.h"
#include "motion/MotionText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace farsound;

TEST (MotionText, SpellingsReadAsSecondsAndMetresPerSecondOrAreRefused)
{
    const struct
    {
        std::optional<double> (*parse) (const std::string&);
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        { parsePathSeconds, "4s", 4.0 },
        { parsePathSeconds, " 250ms ", 0.25 },
        { parsePathSeconds, "1.5S", 1.5 },
        { parsePathSeconds, "4", std::nullopt },   // a path's time needs its unit
        { parsePathSeconds, "-1s", std::nullopt }, // and is not negative
        { parsePathSeconds, "1.2.3s", std::nullopt },
        { parsePathSeconds, ".s", std::nullopt },
        { parsePathSeconds, "1e3s", std::nullopt },
        { parseSpeed, "25m/s", 25.0 },
        { parseSpeed, "90km/h", 25.0 },
        { parseSpeed, "36 KM/H", 10.0 },
        { parseSpeed, "1mph", 0.44704 },
        { parseSpeed, "0m/s", std::nullopt },
        { parseSpeed, "fast", std::nullopt },
        { parseSpeed, "25", std::nullopt },
        { parseSpeed, "-5m/s", std::nullopt },
        { parseMoment, "12.5", 12.5 },
        { parseMoment, "-2s", -2.0 },
        { parseMoment, "12500ms", 12.5 },
        { parseMoment, "-", std::nullopt },
        { parseMoment, "inf", std::nullopt },
        { parseMoment, "1h", std::nullopt },
        { parseMoment, "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parsed = c.parse (c.text);
        ASSERT_EQ (parsed.has_value(), c.expected.has_value());
        if (parsed.has_value())
            EXPECT_NEAR (*parsed, *c.expected, 1e-12 * std::abs (*c.expected));
    }
}

TEST (MotionPath, PointsMoveLinearlyBetweenTheirSamplesAndHoldBeyond)
{
    const MotionPath even ({ 100.0, 300.0, 200.0 }, 101); // points at samples 0, 50 and 100
    EXPECT_DOUBLE_EQ (even.metresAt (-5.0), 100.0);
    EXPECT_DOUBLE_EQ (even.metresAt (25.0), 200.0);
    EXPECT_DOUBLE_EQ (even.metresAt (75.0), 250.0);
    EXPECT_DOUBLE_EQ (even.metresAt (500.0), 200.0);
    EXPECT_DOUBLE_EQ (even.largestMetres(), 300.0);
    EXPECT_DOUBLE_EQ (even.fastestMetresPerSample(), 4.0);
    EXPECT_TRUE (even.moves());

    const MotionPath timed ({ 10.0, 20.0 }, { 1000.0, 3000.0 });
    EXPECT_DOUBLE_EQ (timed.metresAt (2500.0), 17.5);
    EXPECT_FALSE (MotionPath ({ 42.0 }, 10).moves());
    EXPECT_DOUBLE_EQ (MotionPath ({ 42.0 }, 10).metresAt (7.0), 42.0);
}

TEST (MotionPath, PassByFollowsTheStraightLineAndHoldsOutsideTheFile)
{
    // 30 m/s at 48 kHz, closest 40 m at sample 48000: one second later it is 50 m away (3-4-5).
    const auto path = MotionPath::passBy (30.0, 40.0, 48000.0, 96001, 48000.0);
    EXPECT_DOUBLE_EQ (path.metresAt (48000.0), 40.0);
    EXPECT_NEAR (path.metresAt (96000.0), 50.0, 1e-9);
    EXPECT_NEAR (path.metresAt (0.0), 50.0, 1e-9);
    EXPECT_NEAR (path.metresAt (200000.0), 50.0, 1e-9); // held at the last sample
    EXPECT_NEAR (path.fastestMetresPerSample() * 48000.0, 30.0, 1e-9);
    EXPECT_TRUE (path.moves());
}
