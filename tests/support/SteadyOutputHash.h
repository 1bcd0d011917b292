#pragma once

#include "ProcessorFixture.h"

#include <cstdint>
#include <cstring>

// A fingerprint of the processor's output at steady settings: FNV-1a over the bits of every
// output sample, for three settings (the defaults; near 2 km, where every design has a
// diagnostic table; far, cold and dry) with both designs, at rates from 8 to 192 kHz, mono and
// stereo. Written against the processor's public interface only, so the same code can
// fingerprint another build of it.
namespace testing_support
{
inline std::uint64_t steadyOutputHash()
{
    const struct
    {
        float distance, temperature, humidity, distanceAtt, dryWet, gain;
    } settings[] = {
        { farsound::defaultOf (farsound::Parameter::distance), farsound::defaultOf (farsound::Parameter::temperature),
          farsound::defaultOf (farsound::Parameter::humidity), farsound::defaultOf (farsound::Parameter::distanceAtt),
          farsound::defaultOf (farsound::Parameter::dryWet), farsound::defaultOf (farsound::Parameter::gain) },
        { 0.5f, 0.3f, 0.2f, 0.4f, 0.8f, 0.7f },
        { 0.85f, 0.1f, 0.05f, 0.2f, 0.6f, 0.5f },
    };

    std::uint64_t hash = 1469598103934665603ull;
    auto add = [&hash] (float sample) {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            hash ^= (bits >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };

    CerrCapture quiet; // outlives the processors, which write their last tables when they go
    for (const auto& s : settings)
        for (float design : { 0.0f, 1.0f })
            for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
                for (int channels : { 1, 2 })
                {
                    FarsoundAudioProcessor p;
                    if (channels == 1)
                        p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
                    const std::pair<const char*, float> values[] = {
                        { "distance", s.distance }, { "temperature", s.temperature },
                        { "humidity", s.humidity }, { "distanceAtt", s.distanceAtt },
                        { "dryWet", s.dryWet },     { "gain", s.gain },
                        { "design", design },
                    };
                    for (const auto& [id, value] : values)
                        setParam (p, id, value);
                    p.prepareToPlay (rate, 256);

                    juce::Random noise (7);
                    juce::AudioBuffer<float> b (channels, 256);
                    for (int block = 0; block < 12; ++block)
                    {
                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < 256; ++i)
                                b.setSample (c, i,
                                             0.3f * std::sin (0.05f * (float) (block * 256 + i) * (float) (c + 1))
                                                 + 0.2f * (noise.nextFloat() - 0.5f));
                        process (p, b);
                        for (int c = 0; c < channels; ++c)
                            for (int i = 0; i < 256; ++i)
                                add (b.getSample (c, i));
                    }
                }
    return hash;
}
} // namespace testing_support
