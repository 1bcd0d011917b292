// Travel time in the engine: an impulse arrives after its travel time, and the delay's memory is
// taken and given back as travel is switched on and off, without a click.
#include "EngineRig.h"

#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace testing_support;

namespace
{
constexpr float doppler = 0.5f, delay = 1.0f, off = 0.0f; // the choices' normalised values

float temperatureForCelsius (double celsius)
{
    return (float) farsound::scales::normalisedTemperatureForFahrenheit (farsound::scales::celsiusToFahrenheit (celsius));
}

// The index of the largest absolute sample of channel 0 of p's output for an impulse at `at`.
long arrivalOfImpulse (EngineRig& p, long at, long length)
{
    AudioBlock buffer (2, 4096);
    long loudest = -1;
    float peak = 0.0f;
    for (long start = 0; start < length; start += buffer.getNumSamples())
    {
        buffer = AudioBlock (2, buffer.getNumSamples());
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

TEST (EngineTravel, AnImpulseArrivesAfterItsTravelTime)
{
    const double metres[] = { 1.0, 343.2, 2000.0, 32186.88 };
    const double celsius[] = { -30.0, 20.0, 50.0 };
    for (double m : metres)
        for (double c : celsius)
        {
            EngineRig p;
            setParam (p, "distance", distanceForMetres (m));
            setParam (p, "temperature", temperatureForCelsius (c));
            setParam (p, "dryWet", 0.0f); // the dry sound: the impulse stays one
            setParam (p, "travel", doppler);
            p.prepare (48000.0);

            const auto v = [&p] (const char* id) { return p.get (id); };
            const double expected = farsound::travelSeconds (v ("distance"), v ("temperature"), v ("humidity"), v ("altitude")) * 48000.0;
            const long at = 4800;
            EXPECT_NEAR ((double) arrivalOfImpulse (p, at, at + (long) expected + 1000), at + expected, 1.0) << m << " m at " << c << " C";
        }
}

TEST (EngineTravel, TheDelaysMemoryIsHeldOnlyWhileTravelIsOnAndSwitchesDoNotClick)
{
    EngineRig p;
    setParam (p, "distance", distanceForMetres (100.0));
    p.prepare (48000.0);
    auto& memory = p.memory;
    EXPECT_FALSE (memory.holdsDelay());

    // A sine through Off, Doppler (made ready by the message thread's service), and Off again.
    std::vector<float> out;
    AudioBlock buffer (2, 480);
    auto play = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 480; ++i)
                    buffer.setSample (
                        c, i, (float) (0.5 * std::sin (2.0 * 3.14159265358979 * 440.0 * (double) (out.size() + (size_t) i) / 48000.0)));
            process (p, buffer);
            out.insert (out.end(), buffer.channel (0).begin(), buffer.channel (0).end());
        }
    };
    play (20);
    setParam (p, "travel", doppler);
    play (5);
    EXPECT_FALSE (p.engine->runsTravelDelay()); // not ready yet
    memory.service();
    play (40);
    EXPECT_TRUE (p.engine->runsTravelDelay());
    setParam (p, "travel", off);
    play (20);
    EXPECT_FALSE (p.engine->runsTravelDelay());
    memory.service();
    EXPECT_FALSE (memory.holdsDelay());

    const float sineStep = (float) (0.5 * 2.0 * 3.14159265358979 * 440.0 / 48000.0);
    EXPECT_LE (largestStep (out), sineStep * 1.05f);
}

// Offline (an export, a freewheeling host, a render), travel switched on runs from the next block
// without waiting for the memory's owner; live, it waits for the owner's service as before.
TEST (EngineTravel, OfflineTravelSwitchedOnRunsFromTheNextBlock)
{
    for (bool offline : { true, false })
    {
        EngineRig p;
        p.set ("distance", distanceForMetres (100.0));
        p.prepare (48000.0);
        p.engine->setOffline (offline);
        AudioBlock block (2, 480, 0.1f);
        process (p, block);
        p.set ("travel", doppler);
        process (p, block);
        EXPECT_EQ (p.engine->runsTravelDelay(), offline) << (offline ? "offline" : "live");
    }
}

// A host's export switches to offline after whatever played live (Ardour does not prepare the
// plug-in again): the export starts afresh, so it gives the same samples every time, the same as
// an engine prepared for it, in every mode and design. Live, a Delay-mode export differed from
// one run to the next (the splices and the memory carried over).
TEST (EngineTravel, AnOfflineRenderIsTheSameWhateverPlayedBefore)
{
    // A tone with noise, the distance moving from 60 m towards 20 m; `live` blocks of other
    // audio at other distances first, then the render offline.
    auto render = [] (float design, float travel, int live, bool prepareOnly) {
        EngineRig p;
        p.set ("design", design);
        p.set ("travel", travel);
        p.set ("distance", distanceForMetres (prepareOnly ? 60.0 : 80.0));
        p.prepare (48000.0);
        for (int k = 0; k < live; ++k)
        {
            p.set ("distance", distanceForMetres (80.0 + 7.0 * k));
            AudioBlock other (2, 256, 0.05f * (float) (k % 5));
            process (p, other);
        }
        std::vector<float> out;
        std::uint32_t noise = 1;
        for (int k = 0; k < 64; ++k)
        {
            p.set ("distance", distanceForMetres (60.0 - 0.25 * k));
            AudioBlock b (2, 512);
            for (int i = 0; i < 512; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const float v = 0.3f * std::sin (0.05f * (float) (k * 512 + i)) + 0.1f * ((float) (noise >> 8) / 16777216.0f - 0.5f);
                b.setSample (0, i, v);
                b.setSample (1, i, -v);
            }
            p.engine->setTargets (p.values);
            p.engine->setOffline (true);
            float* channels[2] { b.channel (0).data(), b.channel (1).data() };
            p.engine->process (channels, 2, 512);
            out.insert (out.end(), b.channel (0).begin(), b.channel (0).end());
        }
        return out;
    };
    for (float design : { 0.0f, 1.0f })
        for (float travel : { off, doppler, delay })
            EXPECT_TRUE (render (design, travel, 37, false) == render (design, travel, 0, true))
                << "design " << design << ", travel " << travel;
}
