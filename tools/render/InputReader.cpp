#include "InputReader.h"

#include <cstring>
#include <functional>

namespace farsound::render
{
namespace
{
using ContentStream = std::function<std::unique_ptr<juce::InputStream>()>;

// A chunk of a WAV or AIFF file, other than its audio, that claims more bytes than follow it, or
// an AIFF marker or comment chunk that promises more entries than it holds, or nothing. JUCE's
// readers allocate such chunks whole, or go on reading entries past their end, while they open
// the file: a WAV "cue " chunk of a few bytes that claims 16 MB, an AIFF "COMT" chunk that claims
// 21 kB in a 106-byte file, or one of 26 bytes that promises 65281 comments, took from seconds to
// minutes and hundreds of megabytes. The audio chunk may claim more: a stream or a cut recording
// has one that does. Leaves the stream where it was.
juce::String overstatedChunk (juce::InputStream& in)
{
    const auto start = in.getPosition();
    const auto end = in.getTotalLength();
    char header[12] {};
    in.read (header, 12);
    const auto is = [] (const char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; };
    const bool wav = (is (header, "RIFF") || is (header, "RF64")) && is (header + 8, "WAVE");
    const bool aiff = is (header, "FORM") && (is (header + 8, "AIFF") || is (header + 8, "AIFC"));

    juce::String problem;
    for (auto at = start + 12; (wav || aiff) && at + 8 <= end;)
    {
        char id[4];
        in.setPosition (at);
        in.read (id, 4);
        const auto declared = (juce::int64) (juce::uint32) (wav ? in.readInt() : in.readIntBigEndian());
        const auto available = end - at - 8;
        juce::String name;
        for (const char c : id)
            name << (c >= ' ' && c <= '~' ? c : '?');
        if (! is (id, wav ? "data" : "SSND") && declared > available)
        {
            problem = "its '" + name + "' chunk claims " + juce::String (declared) + " bytes, " + juce::String (available) + " follow";
            break;
        }
        // An AIFF marker or comment takes at least 8 bytes after the chunk's 2-byte count.
        if (aiff && (is (id, "MARK") || is (id, "COMT")))
        {
            const auto entries = (juce::int64) (juce::uint16) in.readShortBigEndian();
            if (entries > 0 && 2 + 8 * entries > declared)
            {
                problem = "its '" + name + "' chunk promises " + juce::String (entries) + " entries in " + juce::String (declared) + " bytes";
                break;
            }
        }
        at += 8 + declared + (declared & 1);
    }
    in.setPosition (start);
    return problem;
}

// The reader of the first basic format that takes the file's extension and can read its
// content, as juce::AudioFormatManager opens a file, or an error.
juce::String readerByExtension (const juce::File& file, const ContentStream& content,
                                std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto damaged = "cannot read " + file.getFullPathName() + ": not a WAV, AIFF or FLAC file, or damaged";
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        auto stream = content();
        if (stream == nullptr)
            continue;
        if (const auto problem = overstatedChunk (*stream); problem.isNotEmpty())
            return damaged + " (" + problem + ")";
        reader.reset (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            return {};
    }
    return damaged;
}

juce::String checkRenderable (const juce::AudioFormatReader& reader)
{
    const int channels = (int) reader.numChannels;
    if (channels < 1 || channels > 2)
        return "the input has " + juce::String (channels) + " channels: only mono and stereo are supported";
    if (! (reader.sampleRate > 0.0))
        return "the input has no valid sample rate";
    // JUCE's AIFF reader converts these sizes only; with others it reads nothing, and with a
    // frame larger than its buffer (more than 23040 bits a sample in stereo) it never returns.
    const auto bits = reader.bitsPerSample;
    if (reader.getFormatName() == juce::AiffAudioFormat().getFormatName() && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "the input has " + juce::String (bits) + "-bit samples: AIFF is read with 8, 16, 24 or 32 bits";
    return {};
}
} // namespace

juce::String openInput (const juce::File& input, const juce::MemoryBlock* standardInput,
                        std::unique_ptr<juce::AudioFormatReader>& reader)
{
    if (input == juce::File())
    {
        if (standardInput == nullptr || standardInput->isEmpty())
            return "nothing arrived on standard input";
        auto stream = std::make_unique<juce::MemoryInputStream> (*standardInput, false);
        if (const auto problem = overstatedChunk (*stream); problem.isNotEmpty())
            return "standard input is a damaged WAV stream (" + problem + ")";
        reader.reset (juce::WavAudioFormat().createReaderFor (stream.release(), true));
        if (reader == nullptr)
            return "standard input is not a WAV stream";
        return checkRenderable (*reader);
    }

    const auto error = readerByExtension (input, [&input] { return std::unique_ptr<juce::InputStream> (input.createInputStream()); }, reader);
    return error.isEmpty() ? checkRenderable (*reader) : error;
}

juce::String openInputData (const juce::File& namedAs, const juce::MemoryBlock& content,
                            std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto error = readerByExtension (namedAs, [&content] { return std::make_unique<juce::MemoryInputStream> (content, false); }, reader);
    return error.isEmpty() ? checkRenderable (*reader) : error;
}
} // namespace farsound::render
