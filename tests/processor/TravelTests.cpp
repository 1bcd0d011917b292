// Travel time in the processor: an impulse arrives after its travel time, the host is told the
// travel time as the tail and no latency, and the delay's memory is held only while travel is on.
#include "ProcessorFixture.h"

#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
constexpr float doppler = 0.5f, delay = 1.0f, off = 0.0f; // the choices' normalised values

float temperatureForCelsius (double celsius)
{
    return (float) farsound::scales::normalisedTemperatureForFahrenheit (farsound::scales::celsiusToFahrenheit (celsius));
}

// The index of the largest absolute sample of channel 0 of p's output for an impulse at `at`.
long arrivalOfImpulse (FarsoundAudioProcessor& p, long at, long length)
{
    juce::AudioBuffer<float> buffer (2, 4096);
    long loudest = -1;
    float peak = 0.0f;
    for (long start = 0; start < length; start += buffer.getNumSamples())
    {
        buffer.clear();
        if (at >= start && at < start + buffer.getNumSamples())
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, (int) (at - start), 1.0f);
        process (p, buffer);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (0, i)) > peak)
            {
                peak = std::abs (buffer.getSample (0, i));
                loudest = start + i;
            }
    }
    return loudest;
}

float largestStep (const std::vector<float>& x)
{
    float step = 0.0f;
    for (size_t n = 1; n < x.size(); ++n)
        step = std::max (step, std::abs (x[n] - x[n - 1]));
    return step;
}
} // namespace

TEST (Travel, AnImpulseArrivesAfterItsTravelTime)
{
    const double metres[] = { 1.0, 343.2, 2000.0, 32186.88 };
    const double celsius[] = { -30.0, 20.0, 50.0 };
    for (double m : metres)
        for (double c : celsius)
        {
            FarsoundAudioProcessor p;
            setParam (p, "distance", distanceForMetres (m));
            setParam (p, "temperature", temperatureForCelsius (c));
            setParam (p, "dryWet", 0.0f); // the dry sound: the impulse stays one
            setParam (p, "travel", doppler);
            p.prepareToPlay (48000.0, 4096);

            const auto v = [&p] (const char* id) { return p.apvts.getRawParameterValue (id)->load(); };
            const double expected = farsound::travelSeconds (v ("distance"), v ("temperature"), v ("humidity"), v ("altitude")) * 48000.0;
            const long at = 4800;
            EXPECT_NEAR ((double) arrivalOfImpulse (p, at, at + (long) expected + 1000), at + expected, 1.0) << m << " m at " << c << " C";
        }
}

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

TEST (Travel, TheDelaysMemoryIsHeldOnlyWhileTravelIsOnAndSwitchesDoNotClick)
{
    FarsoundAudioProcessor p;
    setParam (p, "distance", distanceForMetres (100.0));
    p.prepareToPlay (48000.0, 480);
    auto& memory = p.getTravelMemory();
    EXPECT_FALSE (memory.holdsDelay());

    // A sine through Off, Doppler (made ready by the message thread's service), and Off again.
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 480);
    auto play = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                    buffer.setSample (
                        c, i, (float) (0.5 * std::sin (2.0 * 3.14159265358979 * 440.0 * (double) (out.size() + (size_t) i) / 48000.0)));
            process (p, buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        }
    };
    play (20);
    setParam (p, "travel", doppler);
    play (5);
    EXPECT_FALSE (p.isRunningTravelDelay()); // not ready yet
    memory.service();
    play (40);
    EXPECT_TRUE (p.isRunningTravelDelay());
    setParam (p, "travel", off);
    play (20);
    EXPECT_FALSE (p.isRunningTravelDelay());
    memory.service();
    EXPECT_FALSE (memory.holdsDelay());

    const float sineStep = (float) (0.5 * 2.0 * 3.14159265358979 * 440.0 / 48000.0);
    EXPECT_LE (largestStep (out), sineStep * 1.05f);
}
