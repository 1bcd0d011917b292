#pragma once

#include "dsp/Design.h"
#include "dsp/ParameterTable.h"
#include "dsp/Travel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Fingerprints of the audio path's output over a table of scenarios: every control moving, both
// designs, each travel time, rates from 8 to 192 kHz, mono and stereo, blocks of irregular sizes,
// the design and the travel time switched while audio plays, and steady settings with travel on.
// JUCE-free, so the same scenarios can run through the plug-in's processor and through the engine
// beneath it; both must give the fingerprints recorded here.
namespace testing_support
{
struct OutputScenario
{
    farsound::Design design;
    farsound::Travel travel;
    double rate;
    int channels;
    bool moving = true;
    bool switches = false; // the design flips halfway, the travel time comes on at a third and goes at two thirds

    std::string name() const
    {
        return std::string (farsound::designChoices[(size_t) design]) + "/" + farsound::travelChoices[(size_t) travel] + " "
               + std::to_string ((int) rate) + " Hz " + (channels == 1 ? "mono" : "stereo") + (moving ? " moving" : " steady")
               + (switches ? " with switches" : "");
    }
};

// The block sizes, in turn: ones that split a redesign interval, straddle it and span many.
inline int scenarioBlockSize (int block)
{
    constexpr int sizes[] = { 64, 1, 256, 17, 1000, 63, 4096, 100, 512, 2048, 5, 333 };
    return sizes[block % (int) (sizeof (sizes) / sizeof (sizes[0]))];
}

constexpr int scenarioLargestBlock = 4096;
constexpr double scenarioSeconds = 1.5;

// The normalised value of every parameter for the block starting at `fraction` (0..1) of the
// render. The distance rises and falls between about 4 m and 120 m (so a travel delay is heard
// within the render) with a thrown step at 70 %; the other controls drift.
inline std::array<float, farsound::numParameters> scenarioValues (const OutputScenario& s, double fraction)
{
    using farsound::Parameter;
    std::array<float, farsound::numParameters> v {};
    auto set = [&v] (Parameter p, double value) { v[(size_t) p] = (float) value; };
    const double f = s.moving ? fraction : 0.0;
    set (Parameter::distance, 0.1 + 0.14 * std::sin (3.14159265358979 * f) + (f > 0.7 ? 0.03 : 0.0));
    set (Parameter::temperature, 0.4 + 0.3 * f);
    set (Parameter::humidity, 0.7 - 0.5 * f);
    set (Parameter::distanceAtt, 0.3 + 0.2 * f);
    set (Parameter::dryWet, 1.0 - 0.3 * f);
    set (Parameter::gain, 0.56 + 0.1 * std::sin (6.0 * f));
    set (Parameter::altitude, 0.15 * f);

    auto design = s.design;
    if (s.switches && fraction >= 0.5)
        design = design == farsound::Design::classic ? farsound::Design::precise : farsound::Design::classic;
    set (Parameter::design, (double) design);
    auto travel = s.travel;
    if (s.switches)
        travel = fraction >= 1.0 / 3.0 && fraction < 2.0 / 3.0 ? farsound::Travel::doppler : farsound::Travel::off;
    set (Parameter::travel, (double) travel / 2.0);
    return v;
}

// The input: two tones and noise from a fixed generator, different in each channel.
class ScenarioInput
{
public:
    float next (int channel)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const float noise = (float) (state >> 40) / (float) (1ull << 24) - 0.5f;
        const auto n = (float) (sample + (std::uint64_t) channel * 7919u);
        return 0.3f * std::sin (0.031f * n * (float) (channel + 1)) + 0.1f * std::sin (0.0023f * n) + 0.2f * noise;
    }
    void advance() { ++sample; }

private:
    std::uint64_t state = 88172645463325252ull;
    std::uint64_t sample = 0;
};

// FNV-1a over the bits of every output sample.
class OutputHash
{
public:
    void add (float sample)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    std::uint64_t value = 1469598103934665603ull;
};

// Runs a scenario through a player: prepare (rate, channels, largest block, first values),
// block (channels, samples, values) and afterBlock() (where a host's message thread would run).
template <typename Player>
std::uint64_t runScenario (const OutputScenario& s, Player& player)
{
    const int total = (int) (scenarioSeconds * s.rate);
    player.prepare (s.rate, s.channels, scenarioLargestBlock, scenarioValues (s, 0.0));
    std::vector<float> buffers[2] { std::vector<float> (scenarioLargestBlock), std::vector<float> (scenarioLargestBlock) };
    float* channels[2] { buffers[0].data(), buffers[1].data() };
    ScenarioInput input;
    OutputHash hash;
    for (int done = 0, block = 0; done < total; ++block)
    {
        const int n = std::min (scenarioBlockSize (block), total - done);
        for (int i = 0; i < n; ++i, input.advance())
            for (int c = 0; c < s.channels; ++c)
                channels[c][i] = input.next (c);
        player.block (channels, n, scenarioValues (s, (double) done / total));
        for (int c = 0; c < s.channels; ++c)
            for (int i = 0; i < n; ++i)
                hash.add (channels[c][i]);
        player.afterBlock();
        done += n;
    }
    return hash.value;
}

// The table.
inline std::vector<OutputScenario> outputScenarios()
{
    using D = farsound::Design;
    using T = farsound::Travel;
    std::vector<OutputScenario> table;
    for (auto design : { D::classic, D::precise })
        for (auto travel : { T::off, T::doppler, T::delay })
            for (double rate : { 8000.0, 44100.0, 96000.0, 192000.0 })
                for (int channels : { 1, 2 })
                    table.push_back ({ design, travel, rate, channels });
    for (auto design : { D::classic, D::precise })
    {
        for (auto travel : { T::doppler, T::delay })
            table.push_back ({ design, travel, 48000.0, 2, false });
        for (int channels : { 1, 2 })
            table.push_back ({ design, T::off, 48000.0, channels, true, true });
    }
    return table;
}

// The fingerprint of each scenario of the table, in its order, as the output was when recorded.
inline const std::vector<std::uint64_t>& recordedScenarioHashes()
{
    static const std::vector<std::uint64_t> hashes {
        0xe1813e7663925832ull, // Classic/Off 8000 Hz mono moving
        0x2614e8752f4a16e0ull, // Classic/Off 8000 Hz stereo moving
        0xaf95c733c5e74f13ull, // Classic/Off 44100 Hz mono moving
        0x96b5bcda5e965192ull, // Classic/Off 44100 Hz stereo moving
        0x3f1c7442a51d662aull, // Classic/Off 96000 Hz mono moving
        0x3db5cf9bae4c4a6bull, // Classic/Off 96000 Hz stereo moving
        0x7b65d03df1c0262bull, // Classic/Off 192000 Hz mono moving
        0x5e0babf629915da0ull, // Classic/Off 192000 Hz stereo moving
        0x0d6b634dd6fd99a3ull, // Classic/Doppler 8000 Hz mono moving
        0xad60cece1ee787cbull, // Classic/Doppler 8000 Hz stereo moving
        0x54b4c10a203d9d50ull, // Classic/Doppler 44100 Hz mono moving
        0x21875de5742a2d5bull, // Classic/Doppler 44100 Hz stereo moving
        0x3c08fdd5f052f1f5ull, // Classic/Doppler 96000 Hz mono moving
        0xcb1142322b746ecfull, // Classic/Doppler 96000 Hz stereo moving
        0xf1fbd57593bc18b1ull, // Classic/Doppler 192000 Hz mono moving
        0x7f6b74a1124abd64ull, // Classic/Doppler 192000 Hz stereo moving
        0xe0874901fd9704ceull, // Classic/Delay 8000 Hz mono moving
        0xac527493d65ee1e7ull, // Classic/Delay 8000 Hz stereo moving
        0x4e5bc609c8ee0464ull, // Classic/Delay 44100 Hz mono moving
        0x995780f65076d39dull, // Classic/Delay 44100 Hz stereo moving
        0x9a846bdae33af29eull, // Classic/Delay 96000 Hz mono moving
        0xe55a26b3dea99669ull, // Classic/Delay 96000 Hz stereo moving
        0xdfd1792ac7399a7aull, // Classic/Delay 192000 Hz mono moving
        0x6d817e71b867b948ull, // Classic/Delay 192000 Hz stereo moving
        0x15ee222f7b0c690cull, // Precise/Off 8000 Hz mono moving
        0x7447a81c38d40db6ull, // Precise/Off 8000 Hz stereo moving
        0x5b5a717c6cb20afaull, // Precise/Off 44100 Hz mono moving
        0x2814e073e3203089ull, // Precise/Off 44100 Hz stereo moving
        0x21462295146d1b7full, // Precise/Off 96000 Hz mono moving
        0xcc6ad4692fce25c2ull, // Precise/Off 96000 Hz stereo moving
        0x577d5312ac4e2b73ull, // Precise/Off 192000 Hz mono moving
        0x4f76e7ef66557fb0ull, // Precise/Off 192000 Hz stereo moving
        0x3679c42a7fbd53b6ull, // Precise/Doppler 8000 Hz mono moving
        0x79a093687d04658eull, // Precise/Doppler 8000 Hz stereo moving
        0xeb0e29b1ec27f13dull, // Precise/Doppler 44100 Hz mono moving
        0x731a911130f2d728ull, // Precise/Doppler 44100 Hz stereo moving
        0xc744b8fddb60977cull, // Precise/Doppler 96000 Hz mono moving
        0x95ca9848a36325dcull, // Precise/Doppler 96000 Hz stereo moving
        0x65b14aadf8f83de6ull, // Precise/Doppler 192000 Hz mono moving
        0x095459923e51fd3aull, // Precise/Doppler 192000 Hz stereo moving
        0x8db6e59ccd9537b8ull, // Precise/Delay 8000 Hz mono moving
        0xaa2bb8271985ae1eull, // Precise/Delay 8000 Hz stereo moving
        0x50b4080a5352e49full, // Precise/Delay 44100 Hz mono moving
        0xb4e28333ffbec7b3ull, // Precise/Delay 44100 Hz stereo moving
        0xfd7aa1abea39c479ull, // Precise/Delay 96000 Hz mono moving
        0xf8ce567323ed37bbull, // Precise/Delay 96000 Hz stereo moving
        0x170e90541550de19ull, // Precise/Delay 192000 Hz mono moving
        0xb0c0abd0c9d4182aull, // Precise/Delay 192000 Hz stereo moving
        0x7d362b7fb7205e69ull, // Classic/Doppler 48000 Hz stereo steady
        0x7d362b7fb7205e69ull, // Classic/Delay 48000 Hz stereo steady
        0x77b228e069e31416ull, // Classic/Off 48000 Hz mono moving with switches
        0x229a7c337e9441aaull, // Classic/Off 48000 Hz stereo moving with switches
        0xa7a5db08054ae856ull, // Precise/Doppler 48000 Hz stereo steady
        0xa7a5db08054ae856ull, // Precise/Delay 48000 Hz stereo steady
        0x5a08ffc3ed5316a3ull, // Precise/Off 48000 Hz mono moving with switches
        0xf20cb0de699c64eaull, // Precise/Off 48000 Hz stereo moving with switches
    };
    return hashes;
}

// Checks every scenario through a player made afresh by makePlayer(); returns the failures, one
// line each, with the fingerprint found.
template <typename MakePlayer>
std::string scenarioMismatches (MakePlayer makePlayer)
{
    const auto table = outputScenarios();
    const auto& recorded = recordedScenarioHashes();
    std::string failures;
    for (size_t i = 0; i < table.size(); ++i)
    {
        auto player = makePlayer();
        const auto hash = runScenario (table[i], player);
        if (i >= recorded.size() || hash != recorded[i])
        {
            char line[64];
            std::snprintf (line, sizeof line, "0x%016llxull, // ", (unsigned long long) hash);
            failures += line + table[i].name() + "\n";
        }
    }
    return failures;
}
} // namespace testing_support
