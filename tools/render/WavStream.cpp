/*
 * Opens a WAV arriving on a stream that cannot seek, and reads its samples in order. open reads
 * the chunks up to the audio. Chunks that JUCE's WAV reader draws format and metadata from are
 * copied, within 4 MB, into a memory block with patched lengths, and the rest are discarded.
 * JUCE's WavAudioFormat then parses that block alone. WavStreamReader copies the parsed format and
 * pulls frames from the stream in reads of up to 64 KiB, converting them with JUCE's ReadHelper.
 * readSamples must continue exactly where the previous call stopped.
 */
#include "WavStream.h"

#include "AudioChunk.h"

#include <cstring>
#include <limits>

namespace farsound::render
{
namespace
{
// Cap on the kept header; a kept chunk that would push the header past it is skipped instead.
constexpr size_t largestHeader = 4 << 20;
constexpr int bytesPerRead = 1 << 16;

bool is (const char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }

juce::String chunkName (const char* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name << (id[i] >= ' ' && id[i] <= '~' ? id[i] : '?');
    return name;
}

// Reads until count bytes arrived or the stream ended; returns how many arrived.
juce::int64 readFully (juce::InputStream& in, void* destination, juce::int64 count)
{
    juce::int64 done = 0;
    while (done < count)
    {
        // InputStream::read takes an int, so each read asks for at most 1 MiB.
        const int n = in.read (static_cast<char*> (destination) + done, (int) juce::jmin (count - done, (juce::int64) 1 << 20));
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

juce::int64 skip (juce::InputStream& in, juce::int64 count)
{
    // Discards through a 64 KiB stack buffer, and returns fewer than count once the stream ends.
    char discarded[65536];
    juce::int64 done = 0;
    while (done < count)
    {
        const auto n = readFully (in, discarded, juce::jmin (count - done, (juce::int64) sizeof discarded));
        done += n;
        if (n == 0)
            break;
    }
    return done;
}

// The chunks JUCE's WAV reader takes the format and metadata from.
bool keptChunk (const char* id)
{
    for (const char* kept : { "fmt ", "ds64", "bext", "cue ", "LIST", "iXML", "axml", "smpl", "inst", "INST", "acid", "Trkn" })
        if (is (id, kept))
            return true;
    return false;
}

// The header up to and including the audio chunk's own header, with the lengths that JUCE's
// reader walks its chunks by set to "everything"; and the audio length it declares.
juce::String readHeader (juce::InputStream& in, juce::MemoryBlock& header, juce::uint64& audioBytes)
{
    char start[12];
    const auto arrived = readFully (in, start, 12);
    if (arrived == 0)
        return "nothing arrived on standard input";
    if (arrived != 12 || ! (is (start, "RIFF") || is (start, "RF64")) || ! is (start + 8, "WAVE"))
        return "standard input is not a WAV stream";
    const bool rf64 = is (start, "RF64");
    // The RIFF length of the kept copy becomes 0xFFFFFFFF, since dropped chunks make the declared
    // length wrong for it.
    std::memset (start + 4, 0xff, 4);
    header.append (start, 12);

    std::optional<juce::uint64> ds64Audio;
    for (;;)
    {
        char chunk[8];
        if (readFully (in, chunk, 8) != 8)
            return "standard input is not a WAV stream (it ends before its audio)";
        const auto declared = (juce::uint32) juce::ByteOrder::littleEndianInt (chunk + 4);
        if (is (chunk, "data"))
        {
            header.append (chunk, 8);
            // In RF64, a data length of 0xFFFFFFFF defers to the length from a ds64 chunk seen
            // earlier; otherwise the 32-bit length stands.
            audioBytes = rf64 && declared == 0xffffffff && ds64Audio.has_value() ? *ds64Audio : (juce::uint64) declared;
            return {};
        }

        // Chunk bodies are padded to an even size, so a declared 5 bytes occupies 6.
        const auto body = (juce::int64) declared + (declared & 1);
        const auto at = header.getSize();
        juce::int64 held;
        // setSize grows the block with zeroed bytes, and the body is then read straight into its
        // place.
        if (keptChunk (chunk) && at + 8 + (size_t) body <= largestHeader)
        {
            header.append (chunk, 8);
            header.setSize (at + 8 + (size_t) body, true);
            held = readFully (in, static_cast<char*> (header.getData()) + at + 8, body);
        }
        else
            held = skip (in, body);
        // Compared with declared rather than body, so a missing final pad byte is not an error.
        if (held < (juce::int64) declared)
            return "standard input is a damaged WAV stream (its '" + chunkName (chunk) + "' chunk claims " + juce::String (declared)
                   + " bytes, " + juce::String (held) + " follow)";

        // The size test holds only when the ds64 body was kept in header rather than skipped.
        if (is (chunk, "ds64") && declared >= 16 && header.getSize() >= at + 8 + 16)
        {
            auto* ds64 = static_cast<char*> (header.getData()) + at + 8;
            // The 64-bit data length at offset 8 is read before the field at offset 0 is
            // overwritten.
            ds64Audio = (juce::uint64) juce::ByteOrder::littleEndianInt64 (ds64 + 8);
            std::memset (ds64, 0x7f, 8); // the RIFF length JUCE's reader walks the chunks by
        }
    }
}

juce::String sampleSizeError (unsigned int bits)
{
    return "the input has " + juce::String (bits) + "-bit samples: WAV is read with 8, 16, 24 or 32 bits";
}
} // namespace

juce::String unsupportedEncodingError (const juce::String& encoding)
{
    return "the input is " + encoding + " WAV: WAV is read as 8 to 32-bit PCM or 32-bit float";
}

bool isUnknownWavLength (juce::uint64 bytes, int bytesPerFrame) noexcept
{
    constexpr juce::uint64 soxUnknown = 0x7ffff000;
    // A zero bytesPerFrame skips the rounding test; 4-byte frames leave 0x7FFFF000 unchanged,
    // since it is a multiple of 4.
    return bytes == 0 || bytes == 0xffffffff || bytes == std::numeric_limits<juce::uint64>::max()
           || (bytesPerFrame > 0 && bytes == soxUnknown / (juce::uint64) bytesPerFrame * (juce::uint64) bytesPerFrame);
}

juce::String WavStreamReader::open (std::unique_ptr<juce::InputStream> stream, std::unique_ptr<WavStreamReader>& reader)
{
    juce::MemoryBlock header;
    juce::uint64 audioBytes = 0;
    if (const auto error = readHeader (*stream, header, audioBytes); error.isNotEmpty())
        return error;

    const std::unique_ptr<juce::AudioFormatReader> format (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (header, false), true));
    if (format == nullptr)
    {
        juce::MemoryInputStream in (header, false);
        // A fresh stream over the same header lets unsupportedWavEncoding name the encoding JUCE
        // declined.
        const auto encoding = unsupportedWavEncoding (in);
        return encoding.isNotEmpty() ? unsupportedEncodingError (encoding) : juce::String ("standard input is not a WAV stream");
    }
    const auto bits = format->bitsPerSample;
    // Other sizes, such as 20 bits, are refused before any reader exists.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return sampleSizeError (bits);
    const auto known = isUnknownWavLength (audioBytes, (int) (format->numChannels * bits / 8)) ? std::nullopt
                                                                                               : std::optional<juce::uint64> (audioBytes);
    // The stream passes to the new reader, whose AudioFormatReader base owns it; format is
    // destroyed when open returns, after its values were copied.
    reader.reset (new WavStreamReader (stream.release(), *format, known));
    juce::MemoryInputStream kept (header, false);
    // The kept header is read once more, through keepIxmlChunk, for the new reader's metadata.
    keepIxmlChunk (kept, reader->metadataValues);
    return {};
}

WavStreamReader::WavStreamReader (juce::InputStream* stream, const juce::AudioFormatReader& format, std::optional<juce::uint64> audioBytes)
    : juce::AudioFormatReader (stream, format.getFormatName())
{
    sampleRate = format.sampleRate;
    bitsPerSample = format.bitsPerSample;
    numChannels = format.numChannels;
    usesFloatingPointData = format.usesFloatingPointData;
    metadataValues = format.metadataValues;
    bytesPerFrame = (int) (numChannels * bitsPerSample / 8);
    if (audioBytes.has_value())
        promised = (juce::int64) (*audioBytes / (juce::uint64) bytesPerFrame);
    // With no promise the length is the largest int64, cut down to what arrived once the stream
    // ends.
    lengthInSamples = promised.value_or (std::numeric_limits<juce::int64>::max());
    // 24-bit stereo reads 65536 / 6 = 10922 frames at a time, and at least one frame when a frame
    // exceeds 64 KiB.
    framesPerRead = juce::jmax (1, bytesPerRead / bytesPerFrame);
    bytes.malloc ((size_t) (framesPerRead * bytesPerFrame));
}

bool WavStreamReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    // A stream cannot go back, so any start other than where the last read ended fails.
    if (startSampleInFile != next)
        return false;

    // Limited to the frames left, which is 0 once next has reached a known length.
    const int wanted = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, lengthInSamples - startSampleInFile);
    int got = 0;
    while (got < wanted)
    {
        const int frames = juce::jmin (wanted - got, framesPerRead);
        // Bytes of a partial frame at the stream's end are dropped by the integer division.
        const auto arrived = (int) (readFully (*input, bytes, (juce::int64) frames * bytesPerFrame) / bytesPerFrame);

        // As JUCE's WAV reader converts a file's samples.
        using LE = juce::AudioData::LittleEndian;
        using juce::AudioData;
        const int at = startOffsetInDestBuffer + got;
        const int channels = (int) numChannels;
        // 32 bits are float or integer as the format chunk says; open has already refused other
        // sizes.
        switch (bitsPerSample)
        {
            case 8:
                ReadHelper<AudioData::Int32, AudioData::UInt8, LE>::read (destChannels, at, numDestChannels, bytes, channels, arrived);
                break;
            case 16:
                ReadHelper<AudioData::Int32, AudioData::Int16, LE>::read (destChannels, at, numDestChannels, bytes, channels, arrived);
                break;
            case 24:
                ReadHelper<AudioData::Int32, AudioData::Int24, LE>::read (destChannels, at, numDestChannels, bytes, channels, arrived);
                break;
            default:
                if (usesFloatingPointData)
                    ReadHelper<AudioData::Float32, AudioData::Float32, LE>::read (destChannels, at, numDestChannels, bytes, channels,
                                                                                  arrived);
                else
                    ReadHelper<AudioData::Int32, AudioData::Int32, LE>::read (destChannels, at, numDestChannels, bytes, channels, arrived);
                break;
        }
        got += arrived;
        // A short read means the stream ended, so the length shrinks to the frames delivered and
        // later reads ask for none.
        if (arrived < frames)
        {
            ended = true;
            lengthInSamples = startSampleInFile + got;
            break;
        }
    }
    // Reaching the promised length also marks the end, without touching the stream again.
    if (startSampleInFile + got == lengthInSamples)
        ended = true;

    // Frames not delivered are zeroed in each destination channel that is present.
    for (int c = 0; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            std::memset (destChannels[c] + startOffsetInDestBuffer + got, 0, sizeof (int) * (size_t) (numSamples - got));
    next = startSampleInFile + got;
    return true;
}
} // namespace farsound::render
