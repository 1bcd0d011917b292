// The parameter table's texts in the units people use: read back into stored values with the
// plug-in's own scales, and refused with a reason when they are not a value.
#include "dsp/ParameterTable.h"
#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

using namespace farsound;

TEST (ParameterTable, TextsInEitherUnitsReadAsStoredValues)
{
    const struct
    {
        Parameter parameter;
        const char* text;
        float expected;
    } cases[] = {
        { Parameter::distance, "300m", 0.31071383f },
        { Parameter::distance, "984.25ft", 0.31071383f },
        { Parameter::distance, "20mi", 1.0f },
        { Parameter::distance, "0km", 0.0f },
        { Parameter::distance, "6600 ft", 0.5f },
        { Parameter::temperature, "20C", 0.625f },
        { Parameter::temperature, "68f", 0.625f },
        { Parameter::temperature, "-30C", 0.0f },
        { Parameter::humidity, "70", 0.7f },
        { Parameter::humidity, "45.5%", 0.455f },
        { Parameter::distanceAtt, "4.5", 0.5f },
        { Parameter::distanceAtt, "18", 1.0f },
        { Parameter::dryWet, "0", 0.0f },
        { Parameter::gain, "0", 0.56234133f },
        { Parameter::gain, "20", 1.0f },
        { Parameter::gain, "-inf", 0.0f },
        { Parameter::design, "PRECISE", 1.0f },
        { Parameter::design, "classic", 0.0f },
        { Parameter::travel, "Off", 0.0f },
        { Parameter::travel, "doppler", 0.5f },
        { Parameter::travel, "DELAY", 1.0f },
        { Parameter::altitude, "1600m", 1600.0f / 9000.0f },
        { Parameter::altitude, "5250ft", 1600.2f / 9000.0f },
        { Parameter::altitude, "0 m", 0.0f },
        // What users type and the messages quote: degrees, a kilometre, a bare zero, the
        // quoted maxima (read as the maxima).
        { Parameter::temperature,
          "20\xc2\xb0"
          "C",
          0.625f },
        { Parameter::temperature,
          "68 \xc2\xb0"
          "F",
          0.625f },
        { Parameter::altitude, "1.6km", 1600.0f / 9000.0f },
        { Parameter::altitude, "0", 0.0f },
        { Parameter::altitude, "29528ft", 1.0f },
        { Parameter::distance, "0", 0.0f },
        { Parameter::distance, "32.19km", 1.0f },
        // The heights: the defaults, either unit, the ends, the quoted maximum; the first 10 m
        // take more than half of the travel.
        { Parameter::sourceHeight, "1.8m", 0.36628416f },
        { Parameter::sourceHeight, "5.905512 ft", 0.36628416f },
        { Parameter::listenerHeight, "1.5 m", 0.34996355f },
        { Parameter::listenerHeight, "0.01km", 0.56234133f },
        { Parameter::sourceHeight, "0", 0.0f },
        { Parameter::listenerHeight, "100m", 1.0f },
        { Parameter::sourceHeight, "328.1ft", 1.0f },
        { Parameter::ground, "off", 0.0f },
        { Parameter::ground, "Grass", 0.4f },
        { Parameter::ground, "WATER", 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parameterRow (c.parameter).parse (c.text);
        ASSERT_TRUE (parsed.value.has_value()) << c.text << ": " << parsed.error;
        EXPECT_NEAR (*parsed.value, c.expected, 2e-6) << c.text;
    }

    const struct
    {
        Parameter parameter;
        const char* text;
        const char* error;
    } bad[] = {
        { Parameter::distance, "m", "distance must be a number with a unit" },
        { Parameter::distance, "3..2km", "distance must be a number" },
        { Parameter::distance, "-1m", "between 0 and 20 mi" },
        { Parameter::distance, "300yd", "unknown distance unit 'yd'" },
        { Parameter::gain, "loud", "gain must be a number of dB" },
        { Parameter::humidity, "-5", "between 0 and 100 %" },
        { Parameter::temperature, "20K", "use C or F" },
        { Parameter::design, "fancy", "must be classic or precise" },
        { Parameter::travel, "echo", "must be off, doppler or delay" },
        { Parameter::altitude, "9001m", "between 0 and 9000 m" },
        { Parameter::altitude, "2yd", "use m, km or ft" },
        { Parameter::altitude, "29529ft", "between 0 and 9000 m" },
        { Parameter::distance, "32.2km", "between 0 and 20 mi" },
        { Parameter::distance, "5", "distance needs a unit" },
        { Parameter::altitude, "5", "altitude needs a unit" },
        { Parameter::temperature, "20\xc2\xb0K", "use C or F" },
        { Parameter::sourceHeight, "100.1m", "source height must be between 0 and 100 m (328.1 ft)" },
        { Parameter::sourceHeight, "328.2ft", "source height must be between 0 and 100 m" },
        { Parameter::listenerHeight, "-0.5m", "listener height must be between 0 and 100 m" },
        { Parameter::listenerHeight, "2yd", "unknown listener height unit 'yd': use m, km or ft" },
        { Parameter::sourceHeight, "2", "source height needs a unit" },
        { Parameter::listenerHeight, "tall", "listener height must be a number with a unit" },
        { Parameter::ground, "sand", "--ground must be off, hard, grass, snow, soil or water" },
    };
    for (const auto& c : bad)
    {
        const auto parsed = parameterRow (c.parameter).parse (c.text);
        EXPECT_FALSE (parsed.value.has_value()) << c.text;
        EXPECT_NE (parsed.error.find (c.error), std::string::npos) << c.text << ": " << parsed.error;
    }
}

TEST (ParameterTable, DisplayTextsFollowTheUnitSystem)
{
    const struct
    {
        Parameter parameter;
        float value;
        const char* imperial;
        const char* metric;
    } cases[] = {
        { Parameter::distance, 0.31071383f, "984.3 ft", "300.0 m" },
        { Parameter::distance, 1.0f, "20.0 mi", "32.2 km" },
        { Parameter::temperature, 0.625f, "68.0 F", "20.0 C" },
        { Parameter::humidity, 0.7f, "70.0 %", "70.0 %" },
        { Parameter::gain, 0.0f, "-inf dB", "-inf dB" },
        { Parameter::design, 1.0f, "Precise", "Precise" },
        { Parameter::design, 0.0f, "Classic", "Classic" },
        { Parameter::travel, 0.5f, "Doppler", "Doppler" },
        { Parameter::travel, 1.0f, "Delay", "Delay" },
        { Parameter::altitude, 0.5f, "14763.8 ft", "4500.0 m" },
        { Parameter::sourceHeight, 0.36628416f, "5.9 ft", "1.8 m" },
        { Parameter::listenerHeight, 0.34996355f, "4.9 ft", "1.5 m" },
        { Parameter::listenerHeight, 0.25f, "1.3 ft", "0.4 m" },
        { Parameter::sourceHeight, 1.0f, "328.1 ft", "100.0 m" },
        { Parameter::ground, 0.0f, "Off", "Off" },
        { Parameter::ground, 0.6f, "Snow", "Snow" },
    };
    for (const auto& c : cases)
    {
        const auto& row = parameterRow (c.parameter);
        EXPECT_EQ (row.displayText (c.value, Units::imperial), c.imperial) << row.id;
        EXPECT_EQ (row.displayText (c.value, Units::metric), c.metric) << row.id;
    }
    EXPECT_EQ (findParameterRow ("Dry/Wet"), &parameterRow (Parameter::dryWet));
    EXPECT_EQ (findParameterRow ("dryWet"), &parameterRow (Parameter::dryWet));
    EXPECT_EQ (findParameterRow ("wetness"), nullptr);
}

// A choice's name reads as the normalised value that selects it, which reads back as its enum;
// values between choices select the nearest, as a host's choice parameter rounds them.
TEST (ParameterTable, ChoicesReadAsTheirEnums)
{
    for (size_t i = 0; i < travelChoices.size(); ++i)
    {
        const auto parsed = parameterRow (Parameter::travel).parse (travelChoices[i]);
        ASSERT_TRUE (parsed.value.has_value()) << travelChoices[i];
        EXPECT_EQ (travelFor (*parsed.value), (Travel) i) << travelChoices[i];
        EXPECT_EQ (normalisedChoice (Parameter::travel, (int) i), *parsed.value) << travelChoices[i];
    }
    for (size_t i = 0; i < designChoices.size(); ++i)
        EXPECT_EQ (designFor (*parameterRow (Parameter::design).parse (designChoices[i]).value), (Design) i) << designChoices[i];
    for (size_t i = 0; i < groundChoices.size(); ++i)
        EXPECT_EQ (groundFor (*parameterRow (Parameter::ground).parse (groundChoices[i]).value), (Ground) i) << groundChoices[i];

    const struct
    {
        float normalised;
        Travel expected;
    } between[] = { { 0.24f, Travel::off },   { 0.26f, Travel::doppler }, { 0.74f, Travel::doppler },
                    { 0.76f, Travel::delay }, { -1.0f, Travel::off },     { 2.0f, Travel::delay } };
    for (const auto& c : between)
        EXPECT_EQ (travelFor (c.normalised), c.expected) << c.normalised;

    // Every default selects the row's first choice.
    const auto defaults = defaultValues();
    EXPECT_EQ (chosenDesign (defaults), Design::classic);
    EXPECT_EQ (chosenTravel (defaults), Travel::off);
    EXPECT_EQ (chosenGround (defaults), Ground::off);
}

// What the physics, the header and the graph read of a set of values: each from its own row.
TEST (ParameterTable, ThePhysicsReadsEachValueFromItsRow)
{
    ParameterValues v {};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 0.05f + 0.1f * (float) i;
    auto value = [&v] (Parameter p) { return v[(size_t) p]; };

    const auto design = designInputsOf (v);
    EXPECT_EQ (design.distance, value (Parameter::distance));
    EXPECT_EQ (design.temperature, value (Parameter::temperature));
    EXPECT_EQ (design.humidity, value (Parameter::humidity));
    EXPECT_EQ (design.dryWet, value (Parameter::dryWet));
    EXPECT_EQ (design.altitude, value (Parameter::altitude));

    const auto drop = levelDropInputsOf (v);
    EXPECT_EQ (drop.distance, value (Parameter::distance));
    EXPECT_EQ (drop.perDoubling, value (Parameter::distanceAtt));
    EXPECT_EQ (outputGainOf (v), value (Parameter::gain));
    EXPECT_EQ (travelSecondsOf (v), travelSeconds (value (Parameter::distance), value (Parameter::temperature), value (Parameter::humidity),
                                                   value (Parameter::altitude)));
}
