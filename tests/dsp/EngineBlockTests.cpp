// The engine's block: the controls' glides and the redesign cadence, the level drop and gain,
// transparency, the steady response against the designed cascade and the target curve, and
// redesigns that continue the signal.
#include "EngineRig.h"
#include "StreamCapture.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/Cascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace testing_support;

namespace
{
int rampLength (const farsound::LinearSmoother<float>& smoother)
{
    auto copy = smoother;
    int steps = 0;
    while (copy.isSmoothing())
    {
        copy.getNextValue();
        ++steps;
    }
    return steps;
}

// Level of a sine at hz after the engine's transient has settled, relative to the input.
double steadyStateGainDb (EngineRig& p, double hz, double fs)
{
    const int settle = (int) fs, measure = (int) fs / 2;
    AudioBlock b (2, settle + measure);
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, (float) (0.5 * std::sin (2.0 * 3.14159265358979323846 * hz * i / fs)));
    process (p, b);
    double sum = 0.0;
    for (int i = settle; i < settle + measure; ++i)
        sum += (double) b.getSample (0, i) * b.getSample (0, i);
    return 20.0 * std::log10 (std::sqrt (sum / measure) / (0.5 / std::sqrt (2.0)));
}
} // namespace

TEST (EngineBlock, RampLengthFollowsTheSampleRate)
{
    const struct
    {
        double rate, usedRate;
        int samples;
    } cases[] = {
        { 0.0, 48000.0, 960 },     { -5.0, 48000.0, 960 },    { std::nan (""), 48000.0, 960 },
        { 44100.0, 44100.0, 882 }, { 48000.0, 48000.0, 960 }, { 96000.0, 96000.0, 1920 },
    };
    for (const auto& c : cases)
    {
        EngineRig p;
        p.prepare (c.rate);
        EXPECT_EQ (p.engine->sampleRate(), c.usedRate);
        setParam (p, "distance", 0.9f);
        AudioBlock empty (2, 0);
        process (p, empty);
        EXPECT_EQ (rampLength (p.engine->smoother (farsound::Parameter::distance)), c.samples) << c.rate;

        // A second change to the same target does not restart the ramp.
        auto b = constantBlock (2, 100, 0.0f);
        process (p, b);
        setParam (p, "distance", 0.9f);
        process (p, empty);
        EXPECT_EQ (rampLength (p.engine->smoother (farsound::Parameter::distance)), c.samples - 100);
    }
}

// The heights glide over the same 20 ms as the other continuous controls.
TEST (EngineBlock, TheHeightsGlideAsTheOtherControls)
{
    using farsound::Parameter;
    EngineRig p;
    p.prepare (48000.0);
    for (const auto parameter : { Parameter::temperature, Parameter::sourceHeight, Parameter::listenerHeight })
        setParam (p, farsound::idOf (parameter), 0.9f);
    AudioBlock empty (2, 0);
    process (p, empty);
    for (const auto parameter : { Parameter::temperature, Parameter::sourceHeight, Parameter::listenerHeight })
    {
        EXPECT_EQ (rampLength (p.engine->smoother (parameter)), 960) << farsound::idOf (parameter);
        EXPECT_EQ (p.engine->smoother (parameter).getTargetValue(), 0.9f) << farsound::idOf (parameter);
    }
}

TEST (EngineBlock, SecondPrepareEndsARamp)
{
    EngineRig p;
    p.prepare (48000.0);
    setParam (p, "distance", 0.9f);
    auto b = constantBlock (2, 100, 0.0f);
    process (p, b);
    ASSERT_TRUE (p.engine->smoother (farsound::Parameter::distance).isSmoothing());

    p.prepare (48000.0);
    EXPECT_FALSE (p.engine->smoother (farsound::Parameter::distance).isSmoothing());
    EXPECT_EQ (p.engine->smoother (farsound::Parameter::distance).getCurrentValue(), 0.9f);
}

TEST (EngineBlock, RedesignsEvery63SamplesAcrossBlocks)
{
    EngineRig p;
    setParam (p, "distance", 0.5f); // inside the diagnostic window: every design prints a table
    CerrCapture capture;

    p.prepare (48000.0);
    EXPECT_EQ (capture.tables (*p.engine), 1);

    auto first = constantBlock (2, 200, 0.1f);
    process (p, first);
    EXPECT_EQ (capture.tables (*p.engine), 5); // samples 0, 63, 126, 189
    EXPECT_EQ (p.engine->redesignCounter(), 11);

    auto upTo51 = constantBlock (2, 52, 0.1f);
    process (p, upTo51);
    EXPECT_EQ (capture.tables (*p.engine), 5);
    auto at52 = constantBlock (2, 1, 0.1f);
    process (p, at52);
    EXPECT_EQ (capture.tables (*p.engine), 6); // sample 52 of the second block
    EXPECT_EQ (p.engine->redesignCounter(), 1);
}

TEST (EngineBlock, EmptyBlockPublishesSilenceAndKeepsTheCadence)
{
    EngineRig p;
    p.prepare (48000.0);
    auto b = constantBlock (2, 10, 0.5f);
    process (p, b);
    ASSERT_GT (p.engine->lastPeak (0), 0.0f);

    const int counter = p.engine->redesignCounter();
    setParam (p, "distance", 0.2f);
    AudioBlock empty (2, 0);
    process (p, empty);
    EXPECT_EQ (p.engine->lastPeak (0), 0.0f);
    EXPECT_EQ (p.engine->lastPeak (1), 0.0f);
    EXPECT_EQ (p.engine->redesignCounter(), counter);
    EXPECT_EQ (p.engine->smoother (farsound::Parameter::distance).getTargetValue(), 0.2f);
}

TEST (EngineBlock, DistanceLevelDrop)
{
    const struct
    {
        double metres;
        float distanceAtt;
        double dropDb;
    } cases[] = {
        { 2.0, 1.0f, -18.0 },     { 4.0, 1.0f, -36.0 },    { 300.0, 0.0f, 0.0 },
        { 0.9, 1.0f, 0.0 },       { 1.0, 1.0f, 0.0 },      { 8.0, 1.0f / std::sqrt (3.0f), -18.0 },
        { 47.0, 1.0f, -99.98 },   { 47.1, 1.0f, -1000.0 }, // beyond -100 dB: exact silence
        { 300.0, 1.0f, -1000.0 },
    };
    for (const auto& c : cases)
    {
        EngineRig p;
        setParam (p, "distance", distanceForMetres (c.metres));
        setParam (p, "distanceAtt", c.distanceAtt);
        setParam (p, "dryWet", 0.0f); // cascade transparent
        p.prepare (48000.0);
        auto b = constantBlock (2, 64, 0.5f);
        process (p, b);

        if (c.dropDb <= -100.0)
            EXPECT_EQ (b.getSample (1, 63), 0.0f) << c.metres;
        else
            EXPECT_NEAR (b.getSample (1, 63), 0.5 * defaultGainFactor() * std::pow (10.0, c.dropDb / 20.0), 2e-6) << c.metres;
    }
}

TEST (EngineBlock, OutputGainWithoutClipping)
{
    const struct
    {
        float gain;
        float input, output;
    } cases[] = {
        { 1.0f, 0.5f, 5.0f },
        { 1.0f, 0.1f, 1.0f },
        { 0.03f, 0.5f, 0.0f },
        { 0.0f, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EngineRig p;
        setParam (p, "gain", c.gain);
        setParam (p, "dryWet", 0.0f);
        p.prepare (48000.0);
        auto b = constantBlock (2, 32, c.input);
        process (p, b);
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (b.getSample (0, i), (float) (10.0 * (double) c.input * (c.gain == 1.0f ? 1.0 : 0.0))) << c.gain;
        EXPECT_EQ (p.engine->lastPeak (0), c.output);
        EXPECT_EQ (p.engine->lastPeak (1), c.output);
    }
}

TEST (EngineBlock, TransparentSettingsPassTheInputThrough)
{
    const struct
    {
        float distance, dryWet;
    } cases[] = { { 0.31071383f, 0.0f }, { 0.0f, 1.0f } };
    for (const auto& c : cases)
    {
        EngineRig p;
        setParam (p, "distance", c.distance);
        setParam (p, "dryWet", c.dryWet);
        p.prepare (44100.0);
        AudioBlock b (2, 1000), original (2, 1000);
        for (int i = 0; i < 1000; ++i)
            for (int ch = 0; ch < 2; ++ch)
                original.setSample (ch, i, (float) std::sin (0.37 * i + ch));
        b = original;
        process (p, b);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (b.getSample (1, i), (float) (defaultGainFactor() * (1.0 * (double) original.getSample (1, i)))) << i;
    }
}

TEST (EngineBlock, SteadyStateFollowsTheDesignedCascade)
{
    // The processed level of a sine equals the designed cascade's exact response, and that
    // follows the target curve within the design's accuracy.
    const struct
    {
        double hz, designTolerance;
    } cases[] = { { 100.0, 0.1 }, { 1000.0, 0.6 }, { 5000.0, 1.2 } };
    for (const auto& c : cases)
    {
        EngineRig p;
        p.prepare (48000.0);
        const double measured = steadyStateGainDb (p, c.hz, 48000.0);
        EXPECT_NEAR (measured, farsound::cascadeResponseDb (p.engine->sections()[0], 32, c.hz, 48000.0), 0.05) << c.hz;

        bool saturated = false;
        const double target = farsound::targetAttenuationDb (c.hz, 0.31071383f, 0.625f, 0.7f, 1.0f, farsound::designCapDb, saturated);
        EXPECT_NEAR (measured, -target, c.designTolerance) << c.hz;
    }
}

TEST (EngineBlock, BeforePrepareTheFirstSampleDesignsAt48kHz)
{
    EngineRig p;
    setParam (p, "distance", 0.9f);
    auto b = constantBlock (2, 1, 0.0f);
    process (p, b);
    EXPECT_EQ (p.engine->smoother (farsound::Parameter::distance).getCurrentValue(), 0.9f);
    EXPECT_FALSE (p.engine->smoother (farsound::Parameter::distance).isSmoothing());
    EXPECT_EQ (p.engine->redesignCounter(), 1);
    EXPECT_NE (p.engine->sections()[0][0].b1, 0.0);
}

TEST (EngineBlock, RepeatedDesignChangesNothing)
{
    EngineRig p;
    p.prepare (48000.0);
    auto b = constantBlock (2, 10, 0.3f);
    process (p, b);

    farsound::FilterSection before[2][32];
    std::memcpy (before, p.engine->sections(), sizeof (before));
    p.engine->updateFilterCoefficients ({ 0.31071383f, 0.625f, 0.7f, 1.0f, p.engine->designAltitude() });
    EXPECT_EQ (std::memcmp (before, p.engine->sections(), sizeof (before)), 0);
}

TEST (EngineBlock, RedesignContinuesTheSignalWithoutAStep)
{
    // Under a steady signal every new design picks up where the old one left off: its states
    // come from the signal's history, not from the sections they used to belong to.
    const struct
    {
        float from, to;
    } cases[] = { { 0.31071383f, 0.6f }, { 0.6f, 0.0f }, { 0.0f, 0.45f }, { 0.45f, 0.2f } };
    for (const auto& c : cases)
    {
        EngineRig p;
        setParam (p, "distance", c.from);
        p.prepare (48000.0);
        auto steady = constantBlock (2, 4000, 0.3f);
        process (p, steady);
        const float settled = steady.getSample (0, 3999);
        ASSERT_NEAR (settled, 0.3 * defaultGainFactor(), 1e-5);

        p.engine->updateFilterCoefficients ({ c.to, 0.625f, 0.7f, 1.0f, p.engine->designAltitude() });
        for (int k = 0; k < 32; ++k)
            if (p.engine->sections()[0][k].b1 == 0.0 && p.engine->sections()[0][k].a1 == 0.0)
                EXPECT_EQ (p.engine->sections()[0][k].s1, 0.0); // identity sections keep no leftovers

        setParam (p, "distance", c.to);
        auto next = constantBlock (2, 64, 0.3f);
        process (p, next);
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (next.getSample (1, i), settled, 1e-5) << c.from << " -> " << c.to << " sample " << i;
    }
}
