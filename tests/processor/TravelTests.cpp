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
