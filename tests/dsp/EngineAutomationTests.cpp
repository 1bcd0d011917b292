// The distance as a host automates it: one value per block, at any block size.
#include "EngineRig.h"
#include "ToneAnalysis.h"

#include "dsp/SpeedOfSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace testing_support;
namespace tone = farsound::tone;

namespace
{
constexpr double rate = 48000.0, toneHz = 1000.0;

// How a host hands the distance over: in blocks of these sizes in turn (one value each), the value
// of the block's first sample or of its last.
struct Delivery
{
    std::vector<int> blocks;
    bool valueOfLastSample;
};

// A 1 kHz tone from a source approaching at `speed` from 500 m, Doppler on, no level drop and no
// absorption (so only the travel time shapes it), through the delivery's blocks. Returns the output.
std::vector<float> approach (const Delivery& delivery, double speed, double seconds)
{
    EngineRig p;
    p.set ("travel", 0.5f); // Doppler
    p.set ("distanceAtt", 0.0f);
    p.set ("dryWet", 0.0f);
    p.set ("distance", distanceForMetres (500.0));
    p.prepare (rate, 1);

    const int total = (int) (seconds * rate);
    std::vector<float> out;
    for (int start = 0, k = 0; start < total; ++k)
    {
        const int n = std::min (delivery.blocks[(size_t) k % delivery.blocks.size()], total - start);
        const int at = delivery.valueOfLastSample ? start + n - 1 : start;
        p.set ("distance", distanceForMetres (std::max (20.0, 500.0 - speed * at / rate)));
        AudioBlock b (1, n);
        for (int i = 0; i < n; ++i)
            b.setSample (0, i, (float) (0.5 * std::sin (2.0 * tone::pi * toneHz * (start + i) / rate)));
        process (p, b);
        out.insert (out.end(), b.channel (0).begin(), b.channel (0).end());
        start += n;
    }
    return out;
}
} // namespace

// At 120 m/s the tone is heard at f / (1 - v/c) throughout the approach. A distance that reached
// each value early and then stood still until the next block fluttered at the block rate (3.5 Hz
// off at 1024-sample blocks, twice the shift and none by turns at 2048, with bursts above 5 kHz
// 24 dB under the tone); one that glided to each value over the time since the last went on
// fluttering where a host splits its blocks at its automation's points, unevenly. For every
// delivery: nothing above 5 kHz within 60 dB of the tone, and what is left after fitting the
// closed form's tone in 20 ms windows 50 dB under it (a pitch 0.02 Hz off would leave as much;
// the floor is the host's float steps of the distance).
TEST (EngineAutomation, AMotionGivenBlockByBlockIsHeardWithoutFlutter)
{
    const double speed = 120.0;
    const auto values = farsound::defaultValues();
    const double c = farsound::speedOfSoundFromNormalised (values[(size_t) farsound::Parameter::temperature],
                                                           values[(size_t) farsound::Parameter::humidity],
                                                           values[(size_t) farsound::Parameter::altitude]);
    const double heardHz = toneHz / (1.0 - speed / c);
    // Blocks split at automation points 10 ms apart, as Ardour splits its 1024-sample cycles.
    const std::vector<int> split { 373, 114, 475, 435, 53, 475, 475, 21, 466, 475, 83, 405, 475, 144, 331, 487, 206, 269, 488, 267 };
    std::vector<Delivery> deliveries { { split, false } }; // a host that splits gives each piece's first value
    for (bool last : { false, true })
        for (int block : { 32, 100, 256, 1024, 2048, 4096 })
            deliveries.push_back ({ { block }, last });
    for (const auto& delivery : deliveries)
    {
        const auto name = (delivery.blocks.size() > 1 ? std::string ("split") : std::to_string (delivery.blocks[0]))
                          + "-sample blocks, the value of the " + (delivery.valueOfLastSample ? "last" : "first") + " sample";
        const auto out = approach (delivery, speed, 3.9);
        // Heard from 2.0 s to 3.8 s: emitted from 0.83 s to 3.6 s, well within the motion.
        const int from = (int) (2.0 * rate), to = (int) (3.8 * rate), window = (int) (0.02 * rate);
        double worstFit = -300.0, tonePeak = 0.0, highPeak = 0.0;
        for (int at = from; at + window <= to; at += window)
            worstFit = std::max (worstFit, tone::thdPlusNoiseDb (out.data() + at, window, heardHz, rate));
        tone::HighPass highPass (5000.0, rate);
        for (int i = 0; i < to; ++i)
        {
            const double high = highPass (out[(size_t) i]);
            if (i >= from)
            {
                tonePeak = std::max (tonePeak, (double) std::abs (out[(size_t) i]));
                highPeak = std::max (highPeak, std::abs (high));
            }
        }
        EXPECT_LE (20.0 * std::log10 (highPeak / tonePeak), -60.0) << name;
        EXPECT_LE (worstFit, -50.0) << name;
    }
}
