#include "AudioChunk.h"

#include <cstring>
#include <utility>

namespace farsound::render
{
namespace
{
bool is (const char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }
} // namespace

AudioChunk findAudioChunk (juce::InputStream& in)
{
    const auto start = in.getPosition();
    const auto end = in.getTotalLength();
    AudioChunk chunk;
    char header[12] {};
    in.setPosition (0);
    in.read (header, 12);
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

namespace
{
// Walks the chunks of a RIFF or RF64 WAVE stream from the first, calling visit (id, declared
// size) with the stream at each chunk's body until it returns true, a chunk runs past the end or
// an audio chunk of unknown length comes (nothing is found beyond it). The position is restored.
template <typename Visit>
void walkWavChunks (juce::InputStream& in, Visit&& visit)
{
    const auto start = in.getPosition();
    const auto end = in.getTotalLength();
    char header[12] {};
    in.setPosition (0);
    in.read (header, 12);
    for (juce::int64 at = 12; (is (header, "RIFF") || is (header, "RF64")) && is (header + 8, "WAVE") && at + 8 <= end;)
    {
        char id[4];
        in.setPosition (at);
        in.read (id, 4);
        const auto declared = (juce::uint32) in.readInt();
        if ((juce::int64) declared > end - at - 8 || (is (id, "data") && declared == 0))
            break;
        if (visit (id, declared))
            break;
        at += 8 + (juce::int64) declared + (juce::int64) (declared & 1);
    }
    in.setPosition (start);
}
} // namespace

juce::String unsupportedWavEncoding (juce::InputStream& in)
{
    juce::String name;
    walkWavChunks (in, [&in, &name] (const char* id, juce::uint32 declared) {
        if (! is (id, "fmt "))
            return is (id, "data");
        auto tag = (juce::uint16) in.readShort();
        in.skipNextBytes (12);
        const auto bits = (int) (juce::uint16) in.readShort();
        // WAVE_FORMAT_EXTENSIBLE: the encoding's tag begins its sub-format's GUID.
        if (tag == 0xfffe && declared >= 40)
        {
            in.skipNextBytes (8);
            tag = (juce::uint16) in.readShort();
        }
        // The registered tags (mmreg.h) of the encodings met in practice.
        const std::pair<juce::uint16, const char*> names[] = {
            { 0x0002, "Microsoft ADPCM" }, { 0x0006, "A-law" }, { 0x0007, "u-law" }, { 0x0011, "IMA ADPCM" },
            { 0x0031, "GSM 6.10" },        { 0x0050, "MPEG" },  { 0x0055, "MP3" }
        };
        if (tag == 3 && bits == 64)
            name = "64-bit float";
        else if (tag != 1 && tag != 3)
        {
            name = "encoding 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
            for (const auto& [known, text] : names)
                if (tag == known)
                    name = text;
        }
        return true;
    });
    return name;
}

void keepIxmlChunk (juce::InputStream& in, juce::StringPairArray& metadata)
{
    constexpr juce::uint32 largest = 4 << 20;
    walkWavChunks (in, [&in, &metadata] (const char* id, juce::uint32 declared) {
        if (! is (id, "iXML"))
            return false;
        juce::MemoryBlock body;
        if (declared <= largest && in.readIntoMemoryBlock (body, (ssize_t) declared) == (size_t) declared)
        {
            metadata.set (wholeIxmlKey, body.toBase64Encoding());
            metadata.set ("MetaDataSource", "WAV");
        }
        return true;
    });
}
} // namespace farsound::render
