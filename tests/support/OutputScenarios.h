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
        0x9ff35387ac3468abull, // Classic/Off 8000 Hz mono moving
        0x4592d6f4f1f39cf0ull, // Classic/Off 8000 Hz stereo moving
        0x1681b23678fc6611ull, // Classic/Off 44100 Hz mono moving
        0x7ce96076de28c3fcull, // Classic/Off 44100 Hz stereo moving
        0x70f4e04c617f01a4ull, // Classic/Off 96000 Hz mono moving
        0x9d09743b4a32659bull, // Classic/Off 96000 Hz stereo moving
        0xce22f6a27b786e51ull, // Classic/Off 192000 Hz mono moving
        0x3c0a0aa62cbadfb8ull, // Classic/Off 192000 Hz stereo moving
        0xdb536e65422beab0ull, // Classic/Doppler 8000 Hz mono moving
        0xc6a72c95b7ea8965ull, // Classic/Doppler 8000 Hz stereo moving
        0x565c6483d51da007ull, // Classic/Doppler 44100 Hz mono moving
        0x4d5ab9e797e4c42cull, // Classic/Doppler 44100 Hz stereo moving
        0xe2cb283c967bdd06ull, // Classic/Doppler 96000 Hz mono moving
        0x9a6e70471aafd9d2ull, // Classic/Doppler 96000 Hz stereo moving
        0xb82e83e7ba29485aull, // Classic/Doppler 192000 Hz mono moving
        0x665f8f483492f9a8ull, // Classic/Doppler 192000 Hz stereo moving
        0xccacec7b4bbba8c7ull, // Classic/Delay 8000 Hz mono moving
        0x0d8eea4b2c322100ull, // Classic/Delay 8000 Hz stereo moving
        0xb9c64f9d900a851aull, // Classic/Delay 44100 Hz mono moving
        0x2de00396897b7a9aull, // Classic/Delay 44100 Hz stereo moving
        0x3d7eed9b44e1a9daull, // Classic/Delay 96000 Hz mono moving
        0xd9eacd644e3e2296ull, // Classic/Delay 96000 Hz stereo moving
        0x6772c5a2254480e0ull, // Classic/Delay 192000 Hz mono moving
        0x36a5a3741558f1d2ull, // Classic/Delay 192000 Hz stereo moving
        0xe6f55e8bdc4dcb67ull, // Precise/Off 8000 Hz mono moving
        0x581c0a075f6592b8ull, // Precise/Off 8000 Hz stereo moving
        0x56a7b6a770cadc3full, // Precise/Off 44100 Hz mono moving
        0x391184aa29199c12ull, // Precise/Off 44100 Hz stereo moving
        0xf53b0dc4a9195c79ull, // Precise/Off 96000 Hz mono moving
        0x6898aa7640976078ull, // Precise/Off 96000 Hz stereo moving
        0x0c59ce2b81f7c5ceull, // Precise/Off 192000 Hz mono moving
        0x62447aedb9e3f982ull, // Precise/Off 192000 Hz stereo moving
        0x76665d0db582b4cbull, // Precise/Doppler 8000 Hz mono moving
        0x7b7e5c76a7dd8665ull, // Precise/Doppler 8000 Hz stereo moving
        0xf1d37f2520141811ull, // Precise/Doppler 44100 Hz mono moving
        0xf176269624512eafull, // Precise/Doppler 44100 Hz stereo moving
        0x9a4cff948889cf3dull, // Precise/Doppler 96000 Hz mono moving
        0xd71c0bd319c1a490ull, // Precise/Doppler 96000 Hz stereo moving
        0x7b0b587a4c5c0769ull, // Precise/Doppler 192000 Hz mono moving
        0x4797e186544e5476ull, // Precise/Doppler 192000 Hz stereo moving
        0x53db87fdaf089f76ull, // Precise/Delay 8000 Hz mono moving
        0x4b2441bad456642aull, // Precise/Delay 8000 Hz stereo moving
        0x05c3b6529fbe30baull, // Precise/Delay 44100 Hz mono moving
        0xe9a2bcfaf325cb3dull, // Precise/Delay 44100 Hz stereo moving
        0xb8bae1a0436914a1ull, // Precise/Delay 96000 Hz mono moving
        0x8ed7ae30af8650a1ull, // Precise/Delay 96000 Hz stereo moving
        0xfb4eaa020df27690ull, // Precise/Delay 192000 Hz mono moving
        0xbf1566fe9d12ca05ull, // Precise/Delay 192000 Hz stereo moving
        0x7d362b7fb7205e69ull, // Classic/Doppler 48000 Hz stereo steady
        0x7d362b7fb7205e69ull, // Classic/Delay 48000 Hz stereo steady
        0x5cb4e21ca38001c1ull, // Classic/Off 48000 Hz mono moving with switches
        0x209a265f9f143402ull, // Classic/Off 48000 Hz stereo moving with switches
        0xa7a5db08054ae856ull, // Precise/Doppler 48000 Hz stereo steady
        0xa7a5db08054ae856ull, // Precise/Delay 48000 Hz stereo steady
        0xd0e8035c22683880ull, // Precise/Off 48000 Hz mono moving with switches
        0xfe1c78804752f94bull, // Precise/Off 48000 Hz stereo moving with switches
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
