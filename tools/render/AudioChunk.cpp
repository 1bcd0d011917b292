#include "AudioChunk.h"

#include <cstring>

namespace farsound::render
{
AudioChunk findAudioChunk (juce::InputStream& in)
{
    const auto start = in.getPosition();
    const auto end = in.getTotalLength();
    AudioChunk chunk;
    char header[12] {};
    in.setPosition (0);
    in.read (header, 12);
    const auto is = [] (const char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; };
    const bool rf64 = is (header, "RF64");
    chunk.wav = (is (header, "RIFF") || rf64) && is (header + 8, "WAVE");
    const bool aiff = is (header, "FORM") && (is (header + 8, "AIFF") || is (header + 8, "AIFC"));

    juce::uint64 ds64Audio = 0;
    for (juce::int64 at = 12; (chunk.wav || aiff) && at + 8 <= end;)
    {
        char id[4];
        in.setPosition (at);
        in.read (id, 4);
        const auto declared = (juce::uint64) (juce::uint32) (chunk.wav ? in.readInt() : in.readIntBigEndian());
        if (is (id, "ds64") && rf64)
        {
            chunk.ds64At = at + 8;
            in.readInt64();
            ds64Audio = (juce::uint64) in.readInt64();
        }
        if (is (id, chunk.wav ? "data" : "SSND"))
        {
            chunk.found = true;
            chunk.at = at;
            chunk.audioAt = at + 8;
            chunk.declared = rf64 && declared == 0xffffffff ? ds64Audio : declared;
            if (aiff) // an offset to the first sample and a block size come first
                chunk.audioAt += 8 + (juce::uint32) in.readIntBigEndian();
            break;
        }
        at += 8 + (juce::int64) declared + (juce::int64) (declared & 1);
    }
    in.setPosition (start);
    return chunk;
}
} // namespace farsound::render
