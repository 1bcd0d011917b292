// Travel time in the host's terms: the tail the host is told, and no latency.
#include "ProcessorFixture.h"

#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr float doppler = 0.5f, delay = 1.0f; // the choices' normalised values
} // namespace

TEST (Travel, TheHostIsToldTheTravelTimeAsTheTailAndNoLatency)
{
    FarsoundAudioProcessor p;
    setParam (p, "distance", distanceForMetres (3432.0));
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    const auto v = [&p] (const char* id) { return p.apvts.getRawParameterValue (id)->load(); };
    for (float mode : { doppler, delay })
    {
        setParam (p, "travel", mode);
        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(),
                          farsound::travelSeconds (v ("distance"), v ("temperature"), v ("humidity"), v ("altitude")));
        EXPECT_NEAR (p.getTailLengthSeconds(), 9.97, 0.01); // 3432 m at 344.2 m/s (20 C, 70 %)
    }
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 0);
}

// LV2 hosts (Ardour, jalv, Carla) restore a project's state after preparing the plug-in: with
// travel on in it, the first block already runs the delay, from its first sample (silence until
// the sound arrives), without the message thread's timer.
TEST (Travel, AStateRestoredAfterPrepareDelaysFromTheFirstBlock)
{
    juce::MemoryBlock state;
    {
        FarsoundAudioProcessor donor;
        setParam (donor, "distance", distanceForMetres (100.0));
        setParam (donor, "travel", delay);
        donor.getStateInformation (state);
    }
    FarsoundAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.setStateInformation (state.getData(), (int) state.getSize());
    auto b = constantBuffer (2, 512, 0.5f);
    process (p, b);
    EXPECT_TRUE (p.isRunningTravelDelay());
    EXPECT_EQ (b.getMagnitude (0, 0, 512), 0.0f); // 100 m: nothing arrives within 512 samples
}
