/*
 * Writes WAV to a file or a pipe with a hand-built header. wavHeader lays out RIFF or RF64 and
 * WAVE, then a 28-byte JUNK or ds64 chunk for files, the format chunk, a fact chunk for float, the
 * caller's chunks and the data chunk header. WavWriter writes that header at once and appends
 * samples converted by JUCE's WriteHelper. On destruction it pads the data and, when the output
 * can seek, writes the header again with the final frame count; both headers have the same length,
 * so the audio stays in place.
 */
#include "WavWriter.h"

namespace farsound::render
{
namespace
{
constexpr juce::uint32 unknownLength = 0xffffffff;

class HeaderBuilder
{
public:
    void id (const char* fourCC) { bytes.append (fourCC, 4); }
    void u16 (int value) { put (juce::ByteOrder::swapIfBigEndian ((juce::uint16) value)); }
    // Values above 32 bits are truncated, so overflowing lengths are sent as 0xFFFFFFFF instead.
    void u32 (juce::uint64 value) { put (juce::ByteOrder::swapIfBigEndian ((juce::uint32) value)); }
    void u64 (juce::uint64 value) { put (juce::ByteOrder::swapIfBigEndian (value)); }
    juce::MemoryBlock bytes;

private:
    template <typename T>
    void put (T value)
    {
        bytes.append (&value, sizeof value);
    }
};
} // namespace

juce::MemoryBlock wavHeader (int channels, double sampleRate, int bits, const juce::MemoryBlock& chunks, std::optional<juce::uint64> frames)
{
    const bool floating = bits == 32;
    const int blockAlign = channels * bits / 8;
    const int formatSize = floating ? 18 : 16;
    constexpr int ds64Size = 28; // RIFF size, data size, sample count, an empty table

    const juce::uint64 dataBytes = frames.value_or (0) * (juce::uint64) blockAlign;
    // Bytes from WAVE to the first audio byte: a 16-bit PCM file has 4 + 36 + 8 + 16 + 8 = 72, a
    // float file 86 and a PCM stream 36.
    const auto headerBytes = 4 + (frames.has_value() ? 8 + ds64Size : 0) + 8 + formatSize + (floating ? 12 : 0) + 8;
    const juce::uint64 riffBytes = (juce::uint64) headerBytes + chunks.getSize() + dataBytes + (dataBytes & 1);
    const bool rf64 = frames.has_value() && riffBytes > 0xffffffff;

    HeaderBuilder h;
    h.id (rf64 ? "RF64" : "RIFF");
    h.u32 (frames.has_value() && ! rf64 ? riffBytes : unknownLength);
    h.id ("WAVE");
    if (frames.has_value())
    {
        // JUNK has the size of ds64, so the header written for 0 frames can later be overwritten
        // in place by an RF64 one.
        h.id (rf64 ? "ds64" : "JUNK");
        h.u32 (ds64Size);
        h.u64 (rf64 ? riffBytes : 0);
        h.u64 (rf64 ? dataBytes : 0);
        h.u64 (rf64 ? *frames : 0);
        h.u32 (0);
    }
    h.id ("fmt ");
    h.u32 ((juce::uint64) formatSize);
    h.u16 (floating ? 3 : 1); // WAVE_FORMAT_IEEE_FLOAT or WAVE_FORMAT_PCM
    h.u16 (channels);
    // The rate is truncated to whole hertz; the byte rate is blockAlign times the rate.
    h.u32 ((juce::uint64) (int) sampleRate);
    h.u32 ((juce::uint64) ((double) blockAlign * sampleRate));
    h.u16 (blockAlign);
    h.u16 (bits);
    if (floating)
    {
        h.u16 (0); // no extension
        h.id ("fact");
        h.u32 (4);
        h.u32 (frames.has_value() && *frames <= 0xffffffff ? *frames : unknownLength);
    }
    h.bytes.append (chunks.getData(), chunks.getSize());
    h.id ("data");
    h.u32 (frames.has_value() && ! rf64 ? dataBytes : unknownLength);
    return h.bytes;
}

WavWriter::WavWriter (juce::OutputStream* destination, double rate, int channels, int bits, juce::MemoryBlock chunks, bool isStream)
    : juce::AudioFormatWriter (destination, "WAV file", rate, (unsigned int) channels, (unsigned int) bits),
      extraChunks (std::move (chunks)), stream (isStream)
{
    usesFloatingPointData = bits == 32;
    // A file starts with the header for zero frames, which reserves the JUNK chunk.
    const auto header = wavHeader (channels, rate, bits, extraChunks, stream ? std::nullopt : std::optional<juce::uint64> (0));
    failed = ! output->write (header.getData(), header.getSize());
}

WavWriter::~WavWriter()
{
    // Three frames of 24-bit mono are 9 bytes and get one pad byte.
    const auto dataBytes = frames * numChannels * bitsPerSample / 8;
    if ((dataBytes & 1) != 0)
        output->writeByte (0); // chunks are padded to an even length
    // setPosition fails on a stream that cannot seek, which then keeps its unknown-length header.
    if (! stream && output->setPosition (0))
    {
        const auto header = wavHeader ((int) numChannels, sampleRate, (int) bitsPerSample, extraChunks, frames);
        output->write (header.getData(), header.getSize());
    }
    output->flush();
}

bool WavWriter::write (const int** samples, int numSamples)
{
    // After one failed write, every later write fails and frames stops counting.
    if (failed)
        return false;
    const auto bytes = (size_t) numSamples * numChannels * bitsPerSample / 8;
    converted.ensureSize (bytes, false);
    const int channels = (int) numChannels;
    // As JUCE's WAV writer: integers from the top of 32-bit words, floats copied bit for bit.
    using LE = juce::AudioData::LittleEndian;
    using juce::AudioData;
    if (bitsPerSample == 16)
        WriteHelper<AudioData::Int16, AudioData::Int32, LE>::write (converted.getData(), channels, samples, numSamples);
    else if (bitsPerSample == 24)
        WriteHelper<AudioData::Int24, AudioData::Int32, LE>::write (converted.getData(), channels, samples, numSamples);
    else
        WriteHelper<AudioData::Int32, AudioData::Int32, LE>::write (converted.getData(), channels, samples, numSamples);

    failed = ! output->write (converted.getData(), bytes);
    if (! failed)
        frames += (juce::uint64) numSamples;
    return ! failed;
}
} // namespace farsound::render
