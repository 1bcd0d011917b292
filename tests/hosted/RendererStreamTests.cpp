// farsound-render in a pipe: standard input read as it arrives, standard output written as the
// render goes, in the same memory for any length; and the WAV headers other tools read.

#include "AudioWriter.h"
#include "InputReader.h"
#include "RenderedAudio.h"
#include "RendererRun.h"
#include "WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using farsound::testing::readAll;
using farsound::testing::runPiped;
using farsound::testing::runRenderer;
using farsound::testing::sameAudio;

namespace
{
class RendererStreamTest : public farsound::testing::ScratchFolderTest
{
protected:
    juce::File writeNoise (const char* name, double seconds, int bits = 24)
    {
        auto file = dir.getChildFile (name);
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, file.createOutputStream(), 48000.0, 2, bits);
        juce::Random random (7);
        juce::AudioBuffer<float> b (2, (int) (48000.0 * seconds));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return file;
    }

    juce::String path (const char* name) const { return "'" + dir.getChildFile (name).getFullPathName() + "'"; }
};

// Where a WAV file's chunk starts, or -1.
juce::int64 chunkAt (const juce::MemoryBlock& wav, const char* id)
{
    const auto* bytes = static_cast<const char*> (wav.getData());
    for (size_t at = 12; at + 8 <= wav.getSize();)
    {
        if (std::memcmp (bytes + at, id, 4) == 0)
            return (juce::int64) at;
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);
        at += 8 + size + (size & 1);
    }
    return -1;
}

juce::uint32 u32At (const juce::MemoryBlock& data, juce::int64 at)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + at);
}

// The renderer fed seconds of 16-bit stereo noise on a pipe, as a WAV stream of unknown length,
// its output discarded; returns its peak resident memory in kB (or -1), from the kernel's account
// of the child.
long peakMemoryOfPipedRender (double seconds)
{
    int toChild[2];
    if (::pipe (toChild) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2 (toChild[0], 0);
        const int null = ::open ("/dev/null", O_WRONLY);
        ::dup2 (null, 1);
        ::dup2 (null, 2);
        ::close (toChild[0]);
        ::close (toChild[1]);
        ::execl (FARSOUND_RENDER_EXE, FARSOUND_RENDER_EXE, "-", "-", "--distance", "1km", (char*) nullptr);
        ::_exit (127);
    }
    ::close (toChild[0]);
    const auto previous = std::signal (SIGPIPE, SIG_IGN);

    const auto header = farsound::render::wavHeader (2, 48000.0, 16, {}, std::nullopt);
    bool writing = ::write (toChild[1], header.getData(), header.getSize()) == (ssize_t) header.getSize();
    std::vector<juce::int16> block (2 * 4800);
    juce::Random random (3);
    for (juce::int64 frames = (juce::int64) (seconds * 48000.0); writing && frames > 0; frames -= 4800)
    {
        for (auto& sample : block)
            sample = (juce::int16) (random.nextInt (16000) - 8000);
        const auto bytes = sizeof (juce::int16) * 2 * (size_t) juce::jmin ((juce::int64) 4800, frames);
        writing = ::write (toChild[1], block.data(), bytes) == (ssize_t) bytes;
    }
    ::close (toChild[1]);
    std::signal (SIGPIPE, previous);

    int status = 0;
    rusage usage {};
    if (::wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0 || ! writing)
        return -1;
    return usage.ru_maxrss;
}

long peakMemoryOfFileRender (const juce::File& input, const juce::File& output)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int null = ::open ("/dev/null", O_WRONLY);
        ::dup2 (null, 1);
        ::execl (FARSOUND_RENDER_EXE, FARSOUND_RENDER_EXE, input.getFullPathName().toRawUTF8(), output.getFullPathName().toRawUTF8(),
                 "--distance", "1km", (char*) nullptr);
        ::_exit (127);
    }
    int status = 0;
    rusage usage {};
    if (::wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1;
    return usage.ru_maxrss;
}
} // namespace

// Ten minutes through the pipe take no more memory than ten seconds from file to file, give or
// take a few MB: nothing is held whole (it was 405 MB).
TEST_F (RendererStreamTest, APipeOfAnyLengthRendersInTheMemoryOfAShortFile)
{
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized build's memory is AddressSanitizer's (its quarantine holds freed blocks for a
    // while): the bound is the release build's.
    GTEST_SKIP() << "memory is measured in builds without AddressSanitizer";
#endif
    const long file = peakMemoryOfFileRender (writeNoise ("short.wav", 10.0), dir.getChildFile ("out.wav"));
    const long shortPipe = peakMemoryOfPipedRender (10.0);
    const long longPipe = peakMemoryOfPipedRender (600.0);
    ASSERT_GT (file, 0);
    ASSERT_GT (shortPipe, 0);
    ASSERT_GT (longPipe, 0);
    EXPECT_LT (longPipe, file + 4096) << "peak kB: file " << file << ", 10 s piped " << shortPipe << ", 10 min piped " << longPipe;
    EXPECT_LT (longPipe, shortPipe + 2048) << "peak kB: 10 s piped " << shortPipe << ", 10 min piped " << longPipe;
}

// Standard output is a WAV stream of unknown length (RIFF and data lengths 0xFFFFFFFF). sox and
// the renderer read it back whole; a chain of pipes gives what a chain of files gives.
TEST_F (RendererStreamTest, TheStreamOnStandardOutputIsReadBackBySoxAndTheRenderer)
{
    writeNoise ("in.wav", 2.0);
    for (const char* bits : { "16", "24", "32" })
    {
        const auto run = runPiped ("\"$R\" " + path ("in.wav") + " - --distance 1km --bits " + bits + " > " + path ("stream.wav"));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock stream;
        ASSERT_TRUE (dir.getChildFile ("stream.wav").loadFileAsData (stream));
        EXPECT_EQ (u32At (stream, 4), 0xffffffffu) << bits;
        const auto data = chunkAt (stream, "data");
        ASSERT_GT (data, 0) << bits;
        EXPECT_EQ (u32At (stream, data + 4), 0xffffffffu) << bits;
        EXPECT_EQ ((juce::int64) stream.getSize() - data - 8, 96000 * 2 * juce::String (bits).getIntValue() / 8) << bits;

        if (juce::File ("/usr/bin/sox").existsAsFile())
        {
            const auto sox = farsound::testing::runCommand ({ "sox", dir.getChildFile ("stream.wav").getFullPathName(), "-n", "stat" });
            EXPECT_EQ (sox.output.fromFirstOccurrenceOf ("Samples read:", false, false).getLargeIntValue(), 192000)
                << bits << ": " << sox.output;
        }
    }

    const auto chained = runPiped ("\"$R\" - - --distance 1km < " + path ("in.wav") + " | \"$R\" - - --distance 2km --bits 24 > "
                                   + path ("chained.wav"));
    ASSERT_EQ (chained.exitCode, 0) << chained.output;
    ASSERT_EQ (runRenderer ({ dir.getChildFile ("in.wav").getFullPathName(), dir.getChildFile ("mid.wav").getFullPathName(), "--distance",
                              "1km", "--quiet" })
                   .exitCode,
               0);
    ASSERT_EQ (runRenderer ({ dir.getChildFile ("mid.wav").getFullPathName(), dir.getChildFile ("files.wav").getFullPathName(),
                              "--distance", "2km", "--bits", "24", "--quiet" })
                   .exitCode,
               0);
    EXPECT_TRUE (sameAudio (dir.getChildFile ("chained.wav"), dir.getChildFile ("files.wav")));
}

// A moving source and travel time need the input's length before the first sample: standard
// input is stored in a temporary file first, which goes when the render ends; the output is the
// file render's.
TEST_F (RendererStreamTest, AMovingSourceOrTravelTimeFromAPipeRendersAsFromAFile)
{
    writeNoise ("in.wav", 1.0);
    const auto spool = dir.getChildFile ("tmp");
    ASSERT_TRUE (spool.createDirectory());
    for (const char* motion : { "--path 100m,80m,100m", "--distance 100m --travel-time", "--distance 10m --distance-to 40m --travel-time" })
    {
        const auto fromFile = runPiped ("\"$R\" " + path ("in.wav") + " " + path ("file.wav") + " --quiet " + motion);
        ASSERT_EQ (fromFile.exitCode, 0) << fromFile.output;
        const auto fromPipe = runPiped ("cat " + path ("in.wav") + " | TMPDIR=" + path ("tmp") + " \"$R\" - " + path ("pipe.wav")
                                        + " --quiet " + motion);
        ASSERT_EQ (fromPipe.exitCode, 0) << fromPipe.output;
        EXPECT_TRUE (sameAudio (dir.getChildFile ("file.wav"), dir.getChildFile ("pipe.wav"))) << motion;
        EXPECT_EQ (spool.getNumberOfChildFiles (juce::File::findFiles), 0) << motion;
    }
}

// 32-bit float WAV as sox and libsndfile write it: format 3 with an 18-byte format chunk and a
// fact chunk holding the length. sox reads it without a warning (JUCE's 16-byte format chunk
// made it warn, and so does the extensible form).
TEST_F (RendererStreamTest, FloatWavHasTheFormatAndFactChunksOtherToolsExpect)
{
    const auto input = writeNoise ("in.wav", 0.5);
    const auto output = dir.getChildFile ("out.wav");
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--quiet" }).exitCode, 0);
    juce::MemoryBlock file;
    ASSERT_TRUE (output.loadFileAsData (file));
    const auto format = chunkAt (file, "fmt "), fact = chunkAt (file, "fact"), data = chunkAt (file, "data");
    ASSERT_GT (format, 0);
    ASSERT_GT (fact, format);
    EXPECT_EQ (u32At (file, format + 4), 18u);
    EXPECT_EQ (u32At (file, format + 8) & 0xffff, 3u);
    EXPECT_EQ (u32At (file, format + 24) & 0xffff, 0u); // no extension
    EXPECT_EQ (u32At (file, fact + 8), 24000u);
    EXPECT_EQ (u32At (file, data + 4), 24000u * 8);
    EXPECT_EQ (u32At (file, 4), file.getSize() - 8);

    if (juce::File ("/usr/bin/sox").existsAsFile())
        for (const juce::StringArray& command : { juce::StringArray { "sox", "--i", output.getFullPathName() },
                                                  juce::StringArray { "sox", output.getFullPathName(), "-n", "stat" } })
        {
            const auto sox = farsound::testing::runCommand (command);
            EXPECT_EQ (sox.exitCode, 0) << sox.output;
            EXPECT_FALSE (sox.output.contains ("WARN")) << sox.output;
        }
}

// Beyond 4 GB the file becomes RF64: the JUNK chunk kept room for ds64, which holds the lengths.
TEST (RendererWavHeader, AFileBeyondFourGigabytesIsRf64AndReadsBack)
{
    const juce::uint64 frames = 600'000'000; // 4.8 GB of 32-bit stereo
    for (const bool rf64 : { false, true })
    {
        const auto header = farsound::render::wavHeader (2, 48000.0, 32, {}, rf64 ? frames : 1000);
        EXPECT_EQ (std::memcmp (header.getData(), rf64 ? "RF64" : "RIFF", 4), 0);
        juce::MemoryBlock file (header);
        file.setSize (header.getSize() + 8 * 16, true); // the first frames
        const std::unique_ptr<juce::AudioFormatReader> reader (
            juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (file, false), true));
        ASSERT_NE (reader, nullptr) << rf64;
        EXPECT_EQ (reader->lengthInSamples, rf64 ? (juce::int64) frames : 1000) << rf64;
        EXPECT_TRUE (reader->usesFloatingPointData);
    }
}
