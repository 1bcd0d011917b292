#include "dsp/ParameterScales.h"
#include "dsp/ParameterTable.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/Cascade.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace farsound;

namespace
{
double attenuation (double hz, float distance, float dryWet = defaultOf (Parameter::dryWet), bool* saturatedOut = nullptr)
{
    bool saturated = true;
    const double a = targetAttenuationDb (hz, distance, defaultOf (Parameter::temperature), defaultOf (Parameter::humidity), dryWet,
                                          farsound::designCapDb, saturated);
    if (saturatedOut != nullptr)
        *saturatedOut = saturated;
    return a;
}
} // namespace

TEST (AbsorptionModel, CoefficientAtDefaultClimate)
{
    const auto terms = airTermsFromNormalised (defaultOf (Parameter::temperature), defaultOf (Parameter::humidity));
    EXPECT_NEAR (airAbsorptionDbPerMetre (1000.0, terms) * 1000.0, 4.98, 0.01);
    EXPECT_NEAR (scales::distanceMetres (defaultOf (Parameter::distance)), 300.0f, 0.01f);
}

TEST (AbsorptionModel, AttenuationAtDefaults)
{
    const struct
    {
        double hz, expectedDb, tolerance;
    } cases[] = {
        { 100.0, 0.10, 0.01 },
        { 1000.0, 1.49, 0.01 },
        { 10000.0, 35.2, 0.1 },
    };
    for (const auto& c : cases)
    {
        bool saturated = true;
        EXPECT_NEAR (attenuation (c.hz, defaultOf (Parameter::distance), 1.0f, &saturated), c.expectedDb, c.tolerance) << c.hz << " Hz";
        EXPECT_FALSE (saturated);
    }
}

TEST (AbsorptionModel, DryWetBlendsInAmplitude)
{
    bool saturated = false;
    EXPECT_EQ (attenuation (10000.0, defaultOf (Parameter::distance), 0.0f, &saturated), 0.0);
    EXPECT_FALSE (saturated);

    // Far away at 18 kHz the band value is far above the cap: saturated even when fully dry.
    EXPECT_EQ (attenuation (18000.0, 1.0f, 0.0f, &saturated), 0.0);
    EXPECT_TRUE (saturated);
    EXPECT_NEAR (attenuation (18000.0, 1.0f, 1.0f, &saturated), farsound::designCapDb, 1e-9);
    EXPECT_TRUE (saturated);

    // Half wet can never cut more than 20 log10(2).
    EXPECT_NEAR (attenuation (18000.0, 1.0f, 0.5f), 6.02, 0.005);
    EXPECT_LT (attenuation (18000.0, 1.0f, 0.5f), 20.0 * std::log10 (2.0));
}

TEST (AbsorptionModel, ZeroDistanceIsTransparent)
{
    for (double hz : { 20.0, 1000.0, 20000.0 })
    {
        bool saturated = true;
        EXPECT_NEAR (attenuation (hz, 0.0f, 1.0f, &saturated), 0.0, 1e-12);
        EXPECT_FALSE (saturated);
    }
}

TEST (AbsorptionModel, BandIsOneSidedNearTheBottom)
{
    // At 100 Hz the points at or below 1 Hz are dropped: the band average is taken over the
    // 44 remaining points, so it equals the average computed by hand over those points.
    const auto terms = airTermsFromNormalised (defaultOf (Parameter::temperature), defaultOf (Parameter::humidity));
    const float length = scales::distanceMetres (1.0f);
    double power = 0.0, weights = 0.0;
    int counted = 0;
    for (int q = -30; q <= 30; ++q)
    {
        const double s = q / 10.0, f = 100.0 + 75.0 * s;
        if (f <= 1.0)
            continue;
        ++counted;
        const float pointDb = std::min (length * (float) airAbsorptionDbPerMetre ((double) (float) f, terms), 140.0f);
        power += std::exp (-s * s / 2) * std::pow (10.0, -pointDb / 10.0);
        weights += std::exp (-s * s / 2);
    }
    EXPECT_EQ (counted, 44);
    EXPECT_NEAR (attenuation (100.0, 1.0f), -10.0 * std::log10 (power / weights), 1e-9);
}

TEST (AbsorptionModel, PointAttenuationIsLimitedTo140Db)
{
    // At the full distance every point of a 20 kHz band is far beyond 140 dB, so the band
    // value is exactly 140 dB: it saturates, and with a cap above it the result is 140 dB.
    bool saturated = false;
    const double a = targetAttenuationDb (20000.0, 1.0f, defaultOf (Parameter::temperature), defaultOf (Parameter::humidity), 1.0f, 500.0,
                                          saturated);
    EXPECT_NEAR (a, 140.0, 1e-9);
    EXPECT_TRUE (saturated);
}

TEST (AbsorptionModel, InputsAreClampedToTheirRange)
{
    bool s1 = false, s2 = false;
    const struct
    {
        float low[4], high[4];
    } cases[] = {
        { { -0.5f, 0.625f, 0.7f, 1.0f }, { 0.0f, 0.625f, 0.7f, 1.0f } }, { { 0.4f, -3.0f, 0.7f, 1.0f }, { 0.4f, 0.0f, 0.7f, 1.0f } },
        { { 0.4f, 7.0f, 0.7f, 1.0f }, { 0.4f, 1.0f, 0.7f, 1.0f } },      { { 0.4f, 0.6f, 1.5f, 1.0f }, { 0.4f, 0.6f, 1.0f, 1.0f } },
        { { 0.4f, 0.6f, 0.3f, 2.0f }, { 0.4f, 0.6f, 0.3f, 1.0f } },      { { 1.4f, 0.6f, 0.3f, -1.0f }, { 1.0f, 0.6f, 0.3f, 0.0f } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (targetAttenuationDb (8000.0, c.low[0], c.low[1], c.low[2], c.low[3], farsound::designCapDb, s1),
                   targetAttenuationDb (8000.0, c.high[0], c.high[1], c.high[2], c.high[3], farsound::designCapDb, s2));
}
