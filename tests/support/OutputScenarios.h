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
        0x2f0bee3fd3d91a8bull, // Classic/Off 8000 Hz mono moving
        0xe1c29a30ab07e302ull, // Classic/Off 8000 Hz stereo moving
        0xa5336bfa3062922eull, // Classic/Off 44100 Hz mono moving
        0xa2d3edf098371268ull, // Classic/Off 44100 Hz stereo moving
        0xc10cadecac204e8cull, // Classic/Off 96000 Hz mono moving
        0x6961df5003f91ffaull, // Classic/Off 96000 Hz stereo moving
        0x577a6603380e841aull, // Classic/Off 192000 Hz mono moving
        0x09ed31eb3246596cull, // Classic/Off 192000 Hz stereo moving
        0xfc7275585413412dull, // Classic/Doppler 8000 Hz mono moving
        0xbf750ec7746d1403ull, // Classic/Doppler 8000 Hz stereo moving
        0x99fcc7e44ee22a67ull, // Classic/Doppler 44100 Hz mono moving
        0x615b21fcde32a551ull, // Classic/Doppler 44100 Hz stereo moving
        0x9d9c3a1d4b531e96ull, // Classic/Doppler 96000 Hz mono moving
        0xa2743afbcd2c0353ull, // Classic/Doppler 96000 Hz stereo moving
        0x352fb743dfe3c10cull, // Classic/Doppler 192000 Hz mono moving
        0x28ab54e113eaed0aull, // Classic/Doppler 192000 Hz stereo moving
        0x2c8f9dde0d9ec876ull, // Classic/Delay 8000 Hz mono moving
        0x181b2ce2741df0f4ull, // Classic/Delay 8000 Hz stereo moving
        0x214a153776d4c3b5ull, // Classic/Delay 44100 Hz mono moving
        0xe58193ba67f974cfull, // Classic/Delay 44100 Hz stereo moving
        0x89b6cb1ce7ad7443ull, // Classic/Delay 96000 Hz mono moving
        0xac7fb582a8e870cfull, // Classic/Delay 96000 Hz stereo moving
        0xdb54afc630e30992ull, // Classic/Delay 192000 Hz mono moving
        0x9086f3adec402e7cull, // Classic/Delay 192000 Hz stereo moving
        0x26513182fd629882ull, // Precise/Off 8000 Hz mono moving
        0x562346921c23f8dbull, // Precise/Off 8000 Hz stereo moving
        0x800d84567e2f3349ull, // Precise/Off 44100 Hz mono moving
        0x725a60639368e680ull, // Precise/Off 44100 Hz stereo moving
        0x8e65cb578009c0e3ull, // Precise/Off 96000 Hz mono moving
        0xfc286d484dcdaf18ull, // Precise/Off 96000 Hz stereo moving
        0xb743c99dd04476dbull, // Precise/Off 192000 Hz mono moving
        0x26fb6c176742e525ull, // Precise/Off 192000 Hz stereo moving
        0x748dd45b6f78a08bull, // Precise/Doppler 8000 Hz mono moving
        0xdb20129f758dab61ull, // Precise/Doppler 8000 Hz stereo moving
        0x61407177c9ee2e02ull, // Precise/Doppler 44100 Hz mono moving
        0xaf29bf6a386f23d8ull, // Precise/Doppler 44100 Hz stereo moving
        0x65139e13911df111ull, // Precise/Doppler 96000 Hz mono moving
        0x01374ea940fd36fcull, // Precise/Doppler 96000 Hz stereo moving
        0x1ed27c24d582f92full, // Precise/Doppler 192000 Hz mono moving
        0x7491e043a29ae41cull, // Precise/Doppler 192000 Hz stereo moving
        0xb6ba775869a60476ull, // Precise/Delay 8000 Hz mono moving
        0xd77bd0ec2098696cull, // Precise/Delay 8000 Hz stereo moving
        0xfbbed49a5a382854ull, // Precise/Delay 44100 Hz mono moving
        0xb6dd51d7aff2d6edull, // Precise/Delay 44100 Hz stereo moving
        0xa5893701be7ab5fbull, // Precise/Delay 96000 Hz mono moving
        0xd57c92f9f70136f4ull, // Precise/Delay 96000 Hz stereo moving
        0xa2a7570e3bc8c6a9ull, // Precise/Delay 192000 Hz mono moving
        0x23011c354d1bf305ull, // Precise/Delay 192000 Hz stereo moving
        0x7d362b7fb7205e69ull, // Classic/Doppler 48000 Hz stereo steady
        0x7d362b7fb7205e69ull, // Classic/Delay 48000 Hz stereo steady
        0x1b2072cf8717a16bull, // Classic/Off 48000 Hz mono moving with switches
        0xe461afe3e626e1c9ull, // Classic/Off 48000 Hz stereo moving with switches
        0xa7a5db08054ae856ull, // Precise/Doppler 48000 Hz stereo steady
        0xa7a5db08054ae856ull, // Precise/Delay 48000 Hz stereo steady
        0x79ed2bddbedf9af8ull, // Precise/Off 48000 Hz mono moving with switches
        0x9e6dc1080c1d0085ull, // Precise/Off 48000 Hz stereo moving with switches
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
