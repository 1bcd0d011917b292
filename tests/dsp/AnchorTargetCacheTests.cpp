#include "dsp/AbsorptionModel.h"
#include "dsp/AnchorTargetCache.h"
#include "dsp/ClassicDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace farsound;

namespace
{
struct Air
{
    float temperature, humidity, altitude;
};

// Cold and dry (absorption peaks low), the defaults, hot and humid high up.
const Air airs[] { { 0.0f, 0.0f, 0.0f }, { 0.625f, 0.7f, 0.0f }, { 1.0f, 1.0f, 0.8f } };

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Everything a design hands out or shows, to the bit.
void expectSameDesign (const ClassicDesign& a, const ClassicDesign& b)
{
    ASSERT_EQ (a.anchors.count, b.anchors.count);
    for (int k = 0; k < a.anchors.count; ++k)
    {
        EXPECT_TRUE (sameBits (a.anchors.frequencyHz[(size_t) k], b.anchors.frequencyHz[(size_t) k])) << "anchor " << k;
        EXPECT_TRUE (sameBits (a.anchors.targetDb[(size_t) k], b.anchors.targetDb[(size_t) k])) << "anchor " << k;
        EXPECT_EQ (a.anchors.saturated[(size_t) k], b.anchors.saturated[(size_t) k]) << "anchor " << k;
    }
    EXPECT_EQ (std::memcmp (&a.gains, &b.gains, sizeof a.gains), 0);
    ASSERT_EQ (a.sections.count, b.sections.count);
    EXPECT_EQ (std::memcmp (&a.sections, &b.sections, sizeof a.sections), 0);
}
} // namespace

// The cached band coefficients give the model's own target, bit for bit, over every distance: in
// the band, at the limit of 140 dB per point, and across the saturation the cache proves without
// the band's levels (a fine sweep crosses it at every anchor that saturates).
TEST (AnchorTargetCache, TargetsEqualTheModelsBitForBit)
{
    const double frequencies[] { 100.0, 141.42135623730951, 1500.0, 6000.0, 10954.451150103323, 18000.0 };
    int saturatedCases = 0, openCases = 0;
    for (const auto& air : airs)
    {
        AnchorTargetCache cache;
        cache.use ({ 0.5f, air.temperature, air.humidity, 1.0f, air.altitude }, 48000.0);
        const auto terms = airTermsFromNormalised (air.temperature, air.humidity, air.altitude);
        for (int n = 0; n <= 1000; ++n)
        {
            const float distance = (float) n / 1000.0f;
            const float dryWet = n % 3 == 0 ? 0.6f : 1.0f;
            for (double f : frequencies)
            {
                bool expectedSaturated = false, saturated = false;
                const double expected = targetAttenuationDb (f, distance, terms, dryWet, designCapDb, expectedSaturated);
                const double cached = cache.targetDb (f, distance, dryWet, saturated);
                ASSERT_TRUE (sameBits (cached, expected)) << f << " Hz at " << distance << ": " << cached << " vs " << expected;
                ASSERT_EQ (saturated, expectedSaturated) << f << " Hz at " << distance;
                ++(saturated ? saturatedCases : openCases);
            }
        }
    }
    EXPECT_GT (saturatedCases, 1000);
    EXPECT_GT (openCases, 1000);
}

// A design keeps the cache through distance-only motion; any change of the air or the rate must
// give the design made from scratch, bit for bit, and so must the motion that follows it.
TEST (AnchorTargetCache, DesignsAfterAnAirChangeEqualDesignsFromScratch)
{
    struct Step
    {
        Air air;
        double rate;
    };
    const Step steps[] {
        { airs[1], 48000.0 },              // the defaults
        { { 0.3f, 0.7f, 0.0f }, 48000.0 }, // temperature
        { { 0.3f, 0.2f, 0.0f }, 48000.0 }, // humidity
        { { 0.3f, 0.2f, 0.6f }, 48000.0 }, // altitude
        { { 0.3f, 0.2f, 0.6f }, 44100.0 }, // rate
        { airs[1], 96000.0 },              // back to the first air at another rate
        { airs[1], 48000.0 },              // and to where it began
    };

    AnchorTargetCache cache;
    ClassicDesign kept, fresh;
    for (const auto& step : steps)
        for (int n = 0; n < 40; ++n)
        {
            const DesignInputs in { 0.2f + 0.02f * (float) n, step.air.temperature, step.air.humidity, n < 20 ? 1.0f : 0.7f,
                                    step.air.altitude };
            designClassicCascade (in, step.rate, kept, nullptr, cache);
            designClassicCascade (in, step.rate, fresh, nullptr);
            SCOPED_TRACE (testing::Message() << "distance " << in.distance << " at " << step.rate << " Hz, temperature " << in.temperature
                                             << ", humidity " << in.humidity << ", altitude " << in.altitude);
            expectSameDesign (kept, fresh);
        }
}

// More frequencies than the cache holds: it starts over when full, also in the middle of a
// design, and still gives the model's targets and the design from scratch.
TEST (AnchorTargetCache, AFullCacheStartsOver)
{
    const DesignInputs in { 0.4f, 0.0f, 0.0f, 1.0f };
    const auto terms = airTermsFromNormalised (in.temperature, in.humidity, in.altitude);
    AnchorTargetCache cache;
    cache.use (in, 48000.0);
    ClassicDesign kept, fresh;
    designClassicCascade (in, 48000.0, fresh, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        // Fills all but a few entries, so the design that follows runs out of room halfway.
        for (int n = 0; n < AnchorTargetCache::capacity - 5; ++n)
        {
            const double f = 150.0 * std::pow (1.03, n + round * 7);
            bool expectedSaturated = false, saturated = false;
            const double expected = targetAttenuationDb (f, in.distance, terms, in.dryWet, designCapDb, expectedSaturated);
            ASSERT_TRUE (sameBits (cache.targetDb (f, in.distance, in.dryWet, saturated), expected)) << f << " Hz";
            ASSERT_EQ (saturated, expectedSaturated);
        }
        designClassicCascade (in, 48000.0, kept, nullptr, cache);
        SCOPED_TRACE (testing::Message() << "round " << round);
        expectSameDesign (kept, fresh);
    }
}
