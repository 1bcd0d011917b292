#include "InputReader.h"

#include "AudioChunk.h"
#include "InputSpool.h"
#include "WavStream.h"

#include <FLAC/stream_decoder.h>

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
                problem = "its '" + name + "' chunk promises " + juce::String (entries) + " entries in " + juce::String (declared)
                          + " bytes";
                break;
            }
        }
        at += 8 + declared + (declared & 1);
    }
    in.setPosition (start);
    return problem;
}

// Why a FLAC stream does not decode cleanly, or nothing; decodes it once with libFLAC. Every
// frame must have the stream's channel count, no frame may be damaged or out of step, and the
// frames must hold the samples the stream header promises. JUCE's FLAC reader copies as many
// channels as the header names out of every frame, and jumps to a position whenever the frames
// do not run on in order (at a gap or past the last): from a frame of fewer channels, decoded in
// order or found by such a jump, it read past the decoder's sample buffers. A stream that decodes
// cleanly is read in order from start to end, as a render reads it. Leaves the stream where it
// was.
juce::String flacStreamProblem (juce::InputStream& in)
{
    struct Scan
    {
        juce::InputStream& in;
        unsigned channels = 0;
        FLAC__uint64 promised = 0, held = 0;
        juce::String problem;
    };
    Scan scan { in };
    const auto start = in.getPosition();
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return "libFLAC could not start";

    const auto read = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
        const auto n = static_cast<Scan*> (data)->in.read (buffer, (int) juce::jmin (*bytes, (size_t) 1 << 20));
        *bytes = (size_t) juce::jmax (0, n);
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    };
    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data) {
        auto& s = *static_cast<Scan*> (data);
        if (frame->header.channels != s.channels)
        {
            const auto channels = [] (unsigned n) { return juce::String (n) + (n == 1 ? " channel" : " channels"); };
            s.problem = "a frame of " + channels (frame->header.channels) + " in a stream of " + channels (s.channels);
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        s.held += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto metadata = [] (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& s = *static_cast<Scan*> (data);
        s.channels = block->data.stream_info.channels;
        s.promised = block->data.stream_info.total_samples;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
        auto& s = *static_cast<Scan*> (data);
        if (s.problem.isEmpty())
            s.problem = juce::String ("libFLAC: ") + FLAC__StreamDecoderErrorStatusString[status];
    };

    if (FLAC__stream_decoder_init_stream (decoder, read, nullptr, nullptr, nullptr, nullptr, write, metadata, error, &scan)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        scan.problem = "libFLAC could not start";
    else
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
    FLAC__stream_decoder_delete (decoder);
    in.setPosition (start);

    if (scan.problem.isEmpty() && scan.promised != 0 && scan.held != scan.promised)
        scan.problem = "its header promises " + juce::String ((juce::int64) scan.promised) + " samples, its frames hold "
                       + juce::String ((juce::int64) scan.held);
    return scan.problem;
}

// The reader of the first basic format that takes the file's extension and can read its
// content, as juce::AudioFormatManager opens a file, or an error.
juce::String readerByExtension (const juce::File& file, const ContentStream& content, std::unique_ptr<juce::AudioFormatReader>& reader)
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
        if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
            if (const auto problem = flacStreamProblem (*stream); problem.isNotEmpty())
                return damaged + " (" + problem + ")";
        reader.reset (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            return {};
        if (dynamic_cast<juce::WavAudioFormat*> (format) != nullptr)
            if (const auto again = content())
                if (const auto encoding = unsupportedWavEncoding (*again); encoding.isNotEmpty())
                    return unsupportedEncodingError (encoding);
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

namespace
{
juce::String cutShortWarning (const juce::String& name, juce::int64 promised, juce::int64 held, double sampleRate)
{
    const auto seconds = [sampleRate] (juce::int64 frames) { return juce::String ((double) frames / sampleRate, 2) + " s"; };
    return name + " is cut short: its header promises " + seconds (promised) + ", it holds " + seconds (held) + "; only that is rendered";
}
} // namespace

juce::String fitLengthToContent (juce::AudioFormatReader& reader, juce::InputStream& content, const juce::String& name)
{
    const auto chunk = findAudioChunk (content);
    const auto bytesPerFrame = (juce::int64) (reader.numChannels * reader.bitsPerSample / 8);
    if (! chunk.found || bytesPerFrame <= 0 || content.getTotalLength() < 0)
        return {};
    const auto held = juce::jmax ((juce::int64) 0, content.getTotalLength() - chunk.audioAt) / bytesPerFrame;
    if (chunk.wav && isUnknownWavLength (chunk.declared, (int) bytesPerFrame))
    {
        reader.lengthInSamples = held; // a stream saved as it was written
        return {};
    }
    if (held >= reader.lengthInSamples)
        return {};
    const auto promised = reader.lengthInSamples;
    reader.lengthInSamples = held;
    return cutShortWarning (name, promised, held, reader.sampleRate);
}

juce::String streamShortfall (const juce::AudioFormatReader& reader, const juce::String& name)
{
    const auto* stream = dynamic_cast<const WavStreamReader*> (&reader);
    if (stream == nullptr || ! stream->hasEnded() || ! stream->promisedFrames().has_value()
        || reader.lengthInSamples >= *stream->promisedFrames())
        return {};
    return cutShortWarning (name, *stream->promisedFrames(), reader.lengthInSamples, reader.sampleRate);
}

namespace
{
// A file's content opened as its extension says, its length fitted to what it holds.
juce::String openContent (const juce::File& namedAs, const ContentStream& content, std::unique_ptr<juce::AudioFormatReader>& reader,
                          juce::String* warning)
{
    auto error = readerByExtension (namedAs, content, reader);
    if (error.isEmpty())
        error = checkRenderable (*reader);
    if (error.isEmpty())
        if (const auto stream = content())
        {
            keepIxmlChunk (*stream, reader->metadataValues);
            if (const auto fitted = fitLengthToContent (*reader, *stream, namedAs.getFullPathName()); warning != nullptr)
                *warning = fitted;
        }
    return error;
}
} // namespace

juce::String openInput (const juce::File& input, std::unique_ptr<juce::InputStream>* standardInput, bool lengthNeeded,
                        std::unique_ptr<juce::AudioFormatReader>& reader, juce::String* warning)
{
    if (input != juce::File())
        return openContent (
            input, [&input] { return std::unique_ptr<juce::InputStream> (input.createInputStream()); }, reader, warning);

    if (standardInput == nullptr || *standardInput == nullptr)
        return "nothing arrived on standard input";
    auto stream = std::move (*standardInput);
    if (! lengthNeeded)
    {
        std::unique_ptr<WavStreamReader> wav;
        if (const auto error = WavStreamReader::open (std::move (stream), wav); error.isNotEmpty())
            return error;
        reader = std::move (wav);
        return checkRenderable (*reader);
    }

    // The whole stream first, in a temporary file, which goes once the reader has it open.
    InputSpool spool;
    if (const auto error = spool.fill (*stream); error.isNotEmpty())
        return error;
    if (spool.size() == 0)
        return "nothing arrived on standard input";
    juce::FileInputStream probe (spool.file());
    if (const auto problem = overstatedChunk (probe); problem.isNotEmpty())
        return "standard input is a damaged WAV stream (" + problem + ")";
    reader.reset (juce::WavAudioFormat().createReaderFor (spool.file().createInputStream().release(), true));
    if (reader == nullptr)
    {
        const auto encoding = unsupportedWavEncoding (probe);
        return encoding.isNotEmpty() ? unsupportedEncodingError (encoding) : juce::String ("standard input is not a WAV stream");
    }
    if (const auto error = checkRenderable (*reader); error.isNotEmpty())
        return error;
    keepIxmlChunk (probe, reader->metadataValues);
    if (const auto fitted = fitLengthToContent (*reader, probe, "standard input"); warning != nullptr)
        *warning = fitted;
    return {};
}

juce::String openInputData (const juce::File& namedAs, const juce::MemoryBlock& content, std::unique_ptr<juce::AudioFormatReader>& reader,
                            juce::String* warning)
{
    return openContent (
        namedAs, [&content] { return std::make_unique<juce::MemoryInputStream> (content, false); }, reader, warning);
}
} // namespace farsound::render
