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
        0x5a5c708468f8f11aull, // Classic/Off 8000 Hz mono moving
        0xd43ba4972260e976ull, // Classic/Off 8000 Hz stereo moving
        0xa76c4cf79138f759ull, // Classic/Off 44100 Hz mono moving
        0xe587b09f9ddd499dull, // Classic/Off 44100 Hz stereo moving
        0x146c56d5e916e674ull, // Classic/Off 96000 Hz mono moving
        0xf8ac788d5065417cull, // Classic/Off 96000 Hz stereo moving
        0xe486652e4b0a59e1ull, // Classic/Off 192000 Hz mono moving
        0xc6e575359625d431ull, // Classic/Off 192000 Hz stereo moving
        0x38f5a96b94ea28dfull, // Classic/Doppler 8000 Hz mono moving
        0x21658b0d867b2162ull, // Classic/Doppler 8000 Hz stereo moving
        0x691789493ba31e02ull, // Classic/Doppler 44100 Hz mono moving
        0x45d95548f344f5c7ull, // Classic/Doppler 44100 Hz stereo moving
        0xf5a31a5775987cd4ull, // Classic/Doppler 96000 Hz mono moving
        0x1be6d3b16d4c3ff8ull, // Classic/Doppler 96000 Hz stereo moving
        0x4d184620c0db90b5ull, // Classic/Doppler 192000 Hz mono moving
        0xd865feb875b988b0ull, // Classic/Doppler 192000 Hz stereo moving
        0xe2713079096a00f6ull, // Classic/Delay 8000 Hz mono moving
        0xe24393528d53d3a8ull, // Classic/Delay 8000 Hz stereo moving
        0xc991093beb7022e0ull, // Classic/Delay 44100 Hz mono moving
        0x6e41de100e664cb1ull, // Classic/Delay 44100 Hz stereo moving
        0x44f5650105cbf762ull, // Classic/Delay 96000 Hz mono moving
        0x7a0667e5166e1b8full, // Classic/Delay 96000 Hz stereo moving
        0xa6174360d6a2e7d8ull, // Classic/Delay 192000 Hz mono moving
        0x47d22606b249d352ull, // Classic/Delay 192000 Hz stereo moving
        0xc1de7a195a60b289ull, // Precise/Off 8000 Hz mono moving
        0xa0aee7e44ea41103ull, // Precise/Off 8000 Hz stereo moving
        0x3411988ee20d072aull, // Precise/Off 44100 Hz mono moving
        0x4d2684d16f35ceffull, // Precise/Off 44100 Hz stereo moving
        0x1ed38989136648f3ull, // Precise/Off 96000 Hz mono moving
        0xf698d8aaf382e064ull, // Precise/Off 96000 Hz stereo moving
        0xd20dd32a488b0361ull, // Precise/Off 192000 Hz mono moving
        0xa174d796a37e3fccull, // Precise/Off 192000 Hz stereo moving
        0x32bae9b51f45c42aull, // Precise/Doppler 8000 Hz mono moving
        0x2fc7ef02336ad6c1ull, // Precise/Doppler 8000 Hz stereo moving
        0x718f3d96c04c2bf8ull, // Precise/Doppler 44100 Hz mono moving
        0x5c783e6ee0aa50a6ull, // Precise/Doppler 44100 Hz stereo moving
        0x78f9dc3fa5a5682eull, // Precise/Doppler 96000 Hz mono moving
        0x54c3eda6eac12174ull, // Precise/Doppler 96000 Hz stereo moving
        0x5c5d98471dcd71f0ull, // Precise/Doppler 192000 Hz mono moving
        0x39da301ef0d0e14full, // Precise/Doppler 192000 Hz stereo moving
        0x345f00c3a3ee3e4full, // Precise/Delay 8000 Hz mono moving
        0x744d6d84b83f43a0ull, // Precise/Delay 8000 Hz stereo moving
        0xb029f5ed130a5d17ull, // Precise/Delay 44100 Hz mono moving
        0xef73c69a62a2d977ull, // Precise/Delay 44100 Hz stereo moving
        0x836314ee3bf19dd2ull, // Precise/Delay 96000 Hz mono moving
        0xd23b0306a6d76507ull, // Precise/Delay 96000 Hz stereo moving
        0x2042d472ff00bb20ull, // Precise/Delay 192000 Hz mono moving
        0x77c0f92fa446f502ull, // Precise/Delay 192000 Hz stereo moving
        0x7d362b7fb7205e69ull, // Classic/Doppler 48000 Hz stereo steady
        0x7d362b7fb7205e69ull, // Classic/Delay 48000 Hz stereo steady
        0x03899044a503a254ull, // Classic/Off 48000 Hz mono moving with switches
        0x2ce45c73e87ac8e5ull, // Classic/Off 48000 Hz stereo moving with switches
        0xa7a5db08054ae856ull, // Precise/Doppler 48000 Hz stereo steady
        0xa7a5db08054ae856ull, // Precise/Delay 48000 Hz stereo steady
        0x9edf5da353ee5df5ull, // Precise/Off 48000 Hz mono moving with switches
        0x1d2ac0e7912f8b5bull, // Precise/Off 48000 Hz stereo moving with switches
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
