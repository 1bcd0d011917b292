// farsound-render run as a user runs it: exit codes, messages and the files it leaves.

#include "AudioWriter.h"
#include "HostedPlugin.h"
#include "dsp/ClassicDesign.h"
#include "dsp/ParameterTable.h"
#include "dsp/SpeedOfSound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr
};

Run runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { FARSOUND_RENDER_EXE };
    command.addArray (args);
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

class RendererTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File dir;

    void SetUp() override
    {
        dir = folderName.getFile();
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File writeSine (const char* name, int channels, double rate = 48000.0, int bits = 24, double seconds = 0.5)
    {
        auto file = dir.getChildFile (name);
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, file.createOutputStream(), rate, channels, bits);
        juce::AudioBuffer<float> b (channels, (int) (rate * seconds));
        for (int i = 0; i < b.getNumSamples(); ++i)
            for (int c = 0; c < channels; ++c)
                b.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return file;
    }

    // Hidden files included: a half-written output would be hidden.
    int filesInDir() const { return dir.getNumberOfChildFiles (juce::File::findFiles); }
};
} // namespace

TEST_F (RendererTest, RendersAFile)
{
    const auto input = writeSine ("in.wav", 2);
    const auto output = dir.getChildFile ("out.wav");
    const auto picture = dir.getChildFile ("window.png");
    const auto run = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--distance", "1km", "--preset",
                                    "london (spring)", "--distance-to", "2mi", "--snapshot", picture.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("in.wav")) << run.output;
    EXPECT_TRUE (run.output.contains ("48000 Hz, stereo")) << run.output;
    EXPECT_TRUE (run.output.contains ("x real time")) << run.output;

    const auto reader = openAudio (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 24000);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    EXPECT_EQ (image.getWidth(), 980);
    EXPECT_EQ (image.getHeight(), 640);
    EXPECT_EQ (filesInDir(), 3); // in.wav, out.wav, window.png and nothing half-written
}

TEST_F (RendererTest, DesignChoice)
{
    // Classic is the default; Precise is a different cascade for the same curve.
    const auto input = writeSine ("in.wav", 2);
    auto render = [&] (const char* name, std::initializer_list<const char*> extra) {
        const auto output = dir.getChildFile (name);
        juce::StringArray args { input.getFullPathName(), output.getFullPathName(), "--distance", "3km", "--quiet" };
        for (auto* e : extra)
            args.add (e);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        juce::AudioBuffer<float> audio (2, 24000);
        if (auto reader = openAudio (output))
            reader->read (&audio, 0, 24000, 0, true, true);
        return audio;
    };
    const auto byDefault = render ("default.wav", {});
    const auto classic = render ("classic.wav", { "--design", "classic" });
    const auto precise = render ("precise.wav", { "--design", "PRECISE" });

    double classicDifference = 0.0, preciseDifference = 0.0;
    for (int i = 0; i < 24000; ++i)
    {
        classicDifference = std::max (classicDifference, (double) std::abs (byDefault.getSample (0, i) - classic.getSample (0, i)));
        preciseDifference = std::max (preciseDifference, (double) std::abs (byDefault.getSample (0, i) - precise.getSample (0, i)));
    }
    EXPECT_EQ (classicDifference, 0.0);
    EXPECT_GT (preciseDifference, 1.0e-4);
}

namespace
{
juce::AudioBuffer<float> readAll (const juce::File& file)
{
    auto reader = openAudio (file);
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

bool sameAudio (const juce::File& a, const juce::File& b)
{
    const auto x = readAll (a), y = readAll (b);
    if (x.getNumChannels() != y.getNumChannels() || x.getNumSamples() != y.getNumSamples() || x.getNumSamples() == 0)
        return false;
    for (int c = 0; c < x.getNumChannels(); ++c)
        if (std::memcmp (x.getReadPointer (c), y.getReadPointer (c), sizeof (float) * (size_t) x.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

// Near 2 km every design has a diagnostic table. --diagnostics collects every one, as the design
// writes it; without it the render prints none.
TEST_F (RendererTest, DiagnosticTablesGoToTheirFileOrNowhere)
{
    const auto input = writeSine ("in.wav", 2);
    const auto tables = dir.getChildFile ("tables.txt");
    const char* distance = "2011.68m"; // the middle of the distance range
    const auto collected = runRenderer ({ input.getFullPathName(), dir.getChildFile ("a.wav").getFullPathName(), "--distance",
                                          distance, "--diagnostics", tables.getFullPathName() });
    ASSERT_EQ (collected.exitCode, 0) << collected.output;
    EXPECT_FALSE (collected.output.contains ("Iterative")) << collected.output;

    // The steady setting designs the same cascade every 63 samples: every table is this one.
    std::ostringstream one;
    farsound::ClassicDesign design;
    const float value = *farsound::parameterRow (farsound::Parameter::distance).parse (distance).value;
    ASSERT_TRUE (farsound::isInDiagnosticWindow (value));
    designClassicCascade ({ value, farsound::defaults::temperature, farsound::defaults::humidity, 1.0f }, 48000.0, design, one);
    const auto text = tables.loadFileAsString().toStdString();
    const auto table = one.str();
    ASSERT_FALSE (text.empty());
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += table.size(), ++count)
        ASSERT_EQ (text.compare (at, table.size(), table), 0) << "table " << count << " differs";
    EXPECT_GE (count, 24000u / 63);

    const auto discarded = runRenderer ({ input.getFullPathName(), dir.getChildFile ("b.wav").getFullPathName(), "--distance", distance });
    EXPECT_EQ (discarded.exitCode, 0) << discarded.output;
    EXPECT_FALSE (discarded.output.contains ("Iterative")) << discarded.output;
    EXPECT_TRUE (sameAudio (dir.getChildFile ("a.wav"), dir.getChildFile ("b.wav")));
}

TEST_F (RendererTest, BatchLadderNamesFailuresAndOverwrite)
{
    const auto door = writeSine ("door.wav", 2);
    const auto step = writeSine ("step.wav", 1, 44100.0);
    auto broken = dir.getChildFile ("broken.wav");
    broken.replaceWithText ("not audio");
    const auto out = dir.getChildFile ("out");

    const auto run = runRenderer ({ door.getFullPathName(), broken.getFullPathName(), step.getFullPathName(), "--out-dir",
                                    out.getFullPathName(), "--distances", "30m,300m", "--jobs", "2" });
    EXPECT_EQ (run.exitCode, 1) << run.output; // one input failed, the others rendered
    EXPECT_TRUE (run.output.contains ("broken.wav: cannot read")) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 4 of 6 files")) << run.output;
    for (const char* name : { "door@30m.wav", "door@300m.wav", "step@30m.wav", "step@300m.wav" })
        EXPECT_TRUE (out.getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 4); // nothing half-written

    // A second run leaves existing outputs alone and says so; --format picks the format.
    const auto again = runRenderer ({ door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m,3000m",
                                      "--format", "flac" });
    EXPECT_EQ (again.exitCode, 0) << again.output;
    EXPECT_TRUE (out.getChildFile ("door@3km.flac").existsAsFile()); // one spelling per distance
    const auto skip = runRenderer ({ door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m" });
    EXPECT_EQ (skip.exitCode, 0) << skip.output;
    EXPECT_TRUE (skip.output.contains ("skipped " + out.getChildFile ("door@30m.wav").getFullPathName())) << skip.output;
    const auto before = out.getChildFile ("door@30m.wav").getLastModificationTime();
    const auto replaced = runRenderer ({ door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m", "--overwrite", "--verbose" });
    EXPECT_EQ (replaced.exitCode, 0) << replaced.output;
    EXPECT_TRUE (replaced.output.contains ("door.wav -> ")) << replaced.output;
    EXPECT_FALSE (replaced.output.contains ("skipped")) << replaced.output;
    EXPECT_GE (out.getChildFile ("door@30m.wav").getLastModificationTime(), before);
}

// Automation follows the input's timeline, not the host's blocks: a moving source, with and
// without travel time, gives the same file for every block size.
TEST_F (RendererTest, BlockSizeDoesNotChangeAMovingRender)
{
    const auto input = writeSine ("in.wav", 2, 48000.0, 24, 1.0);
    for (const auto& motion : { juce::StringArray { "--distance", "10m", "--distance-to", "2km" },
                                juce::StringArray { "--path", "100m,80m,100m", "--travel-time" } })
    {
        juce::Array<juce::File> outputs;
        for (const char* block : { "64", "100", "4096" })
        {
            const auto output = dir.getChildFile (juce::String ("block") + block + ".wav");
            juce::StringArray args { input.getFullPathName(), output.getFullPathName(), "--block", block, "--quiet" };
            args.addArray (motion);
            ASSERT_EQ (runRenderer (args).exitCode, 0) << block;
            outputs.add (output);
        }
        EXPECT_TRUE (sameAudio (outputs[0], outputs[1])) << motion.joinIntoString (" ");
        EXPECT_TRUE (sameAudio (outputs[0], outputs[2])) << motion.joinIntoString (" ");
    }
}

// Two inputs of one name into one folder would overwrite each other: refused before anything
// renders, naming both.
TEST_F (RendererTest, CollidingOutputNamesAreRefused)
{
    const auto a = dir.getChildFile ("a");
    const auto b = dir.getChildFile ("b");
    ASSERT_TRUE (a.createDirectory() && b.createDirectory());
    const auto first = writeSine ("a/door.wav", 1);
    const auto second = writeSine ("b/door.wav", 1);
    const auto out = dir.getChildFile ("out");
    const auto run = runRenderer ({ first.getFullPathName(), second.getFullPathName(), "--out-dir", out.getFullPathName(), "--jobs", "2" });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains (first.getFullPathName() + " and " + second.getFullPathName() + " would both be written to"))
        << run.output;
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (RendererTest, OneJobAndTwoJobsRenderTheSame)
{
    juce::StringArray inputs;
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        inputs.add (writeSine (name, 2).getFullPathName());
    for (const char* jobs : { "1", "2" })
    {
        auto args = inputs;
        args.addArray ({ "--out-dir", dir.getChildFile (juce::String ("jobs") + jobs).getFullPathName(), "--distances",
                         "100m,2.5km", "--design", "precise", "--jobs", jobs, "--quiet" });
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }
    for (auto* name : { "a@100m.wav", "a@2.5km.wav", "b@100m.wav", "b@2.5km.wav", "c@100m.wav", "c@2.5km.wav" })
        EXPECT_TRUE (sameAudio (dir.getChildFile ("jobs1").getChildFile (name), dir.getChildFile ("jobs2").getChildFile (name))) << name;
}

TEST_F (RendererTest, TravelTimeArrivesLateAndMovingSourcesShiftInPitch)
{
    // An impulse 343.2 m away arrives after 343.2 / c; with the absorption off (dry/wet 0) it
    // stays one sharp peak.
    auto impulse = dir.getChildFile ("impulse.wav");
    {
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, impulse.createOutputStream(), 48000.0, 1, 32);
        juce::AudioBuffer<float> b (1, 57600);
        b.clear();
        b.setSample (0, 0, 0.5f);
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    // The speed of sound follows the render's air: temperature, the default humidity, sea level.
    auto arrivalAt = [] (const char* temperature) {
        const float t = *farsound::parameterRow (farsound::Parameter::temperature).parse (temperature).value;
        return juce::roundToInt (48000.0 * 343.2 / farsound::speedOfSoundFromNormalised (t, farsound::defaults::humidity, 0.0f));
    };
    const struct { const char* temperature; int arrival; } arrivals[] = { { "20C", arrivalAt ("20C") }, { "-30C", arrivalAt ("-30C") } };
    for (const auto& a : arrivals)
    {
        const auto output = dir.getChildFile (juce::String ("arrival") + a.temperature + ".wav");
        const auto run = runRenderer ({ impulse.getFullPathName(), output.getFullPathName(), "--distance", "343.2m",
                                        "--temperature", a.temperature, "--dry-wet", "0", "--travel-time", "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto audio = readAll (output);
        int peak = 0;
        for (int i = 1; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, peak)))
                peak = i;
        EXPECT_NEAR (peak, a.arrival, 1) << a.temperature;
        EXPECT_GE (audio.getNumSamples(), 57600 + a.arrival); // longer by the delay
    }

    // A 1 kHz tone receding from 10 m at 34.32 m/s is heard at c / (c + v) of its pitch.
    auto tone = dir.getChildFile ("tone.wav");
    {
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, tone.createOutputStream(), 48000.0, 1, 32);
        juce::AudioBuffer<float> b (1, 3 * 48000);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0)));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    const auto receding = dir.getChildFile ("receding.wav");
    const auto run = runRenderer ({ tone.getFullPathName(), receding.getFullPathName(), "--distance", "10m", "--distance-to",
                                    juce::String (10.0 + 34.32 * 3.0) + "m", "--travel-time", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto audio = readAll (receding);
    // Upward zero crossings over one second in the middle of the move, interpolated.
    const int from = 48000, to = 96000;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = from; i < to; ++i)
    {
        const float a = audio.getSample (0, i - 1), b = audio.getSample (0, i);
        if (a < 0.0f && b >= 0.0f)
        {
            const double at = i - 1 + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    const double heardHz = (crossings - 1) * 48000.0 / (last - first);
    const double c = farsound::speedOfSoundFromNormalised (farsound::defaults::temperature, farsound::defaults::humidity, 0.0f);
    EXPECT_NEAR (heardHz, 1000.0 * c / (c + 34.32), 0.5);
}

TEST_F (RendererTest, PipesGiveWhatFilesGive)
{
    const auto input = writeSine ("in.wav", 2);
    const auto fromFile = dir.getChildFile ("file.wav");
    const auto fromPipe = dir.getChildFile ("pipe.wav");
    ASSERT_EQ (runRenderer ({ input.getFullPathName(), fromFile.getFullPathName(), "--distance", "1km", "--quiet" }).exitCode, 0);

    // A WAV stream from a pipe cannot state its length: sox declares 0x7ffff000 bytes.
    juce::MemoryBlock stream;
    ASSERT_TRUE (input.loadFileAsData (stream));
    auto* bytes = static_cast<char*> (stream.getData());
    for (size_t at = 12; at + 8 <= stream.getSize(); at += 8 + juce::ByteOrder::littleEndianInt (bytes + at + 4))
        if (std::memcmp (bytes + at, "data", 4) == 0)
        {
            const char unknown[4] = { 0x00, (char) 0xf0, (char) 0xff, 0x7f };
            std::memcpy (bytes + at + 4, unknown, 4);
            break;
        }
    const auto piped = dir.getChildFile ("stream.wav");
    ASSERT_TRUE (piped.replaceWithData (stream.getData(), stream.getSize()));

    // Through a shell: standard input in, standard output out, as sox and ffmpeg pipe.
    const auto script = "cat '" + piped.getFullPathName() + "' | '" + juce::String (FARSOUND_RENDER_EXE)
                        + "' - - --distance 1km > '" + fromPipe.getFullPathName() + "'";
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", script }, juce::ChildProcess::wantStdErr));
    const auto messages = shell.readAllProcessOutput();
    shell.waitForProcessToFinish (60000);
    EXPECT_EQ (shell.getExitCode(), 0u) << messages;
    EXPECT_FALSE (messages.contains ("real time")) << messages; // no summary without --verbose
    EXPECT_TRUE (sameAudio (fromFile, fromPipe));
}

// Every format has a default depth it can write: WAV 32-bit float, AIFF and FLAC 24-bit. Options
// also take --option=value.
TEST_F (RendererTest, DefaultDepthsAndInlineValues)
{
    const auto input = writeSine ("in.wav", 2);
    const struct { const char* name; unsigned bits; } cases[] = { { "a.wav", 32 }, { "a.aif", 24 }, { "a.flac", 24 } };
    for (const auto& c : cases)
    {
        const auto output = dir.getChildFile (c.name);
        const auto run = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--gain=-3", "--distance=1km", "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << c.name << "\n" << run.output;
        const auto reader = openAudio (output);
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->bitsPerSample, c.bits) << c.name;
    }
}

// Interrupted (Ctrl-C, SIGTERM, the terminal closing), the renderer removes the partial output
// and ends with the signal's usual status; a finished output stays.
TEST_F (RendererTest, InterruptsLeaveNoPartialFiles)
{
    const auto input = writeSine ("long.wav", 2, 48000.0, 24, 10.0);
    const auto finished = dir.getChildFile ("finished.wav");
    ASSERT_EQ (runRenderer ({ writeSine ("short.wav", 1).getFullPathName(), finished.getFullPathName(), "--quiet" }).exitCode, 0);

    const struct { const char* signal; int status; } cases[] = { { "INT", 130 }, { "TERM", 143 }, { "HUP", 129 } };
    for (const auto& c : cases)
    {
        const auto output = dir.getChildFile ("out.wav");
        const auto part = dir.getChildFile (".out.wav.part");
        // Block size 1 makes the render slow enough to be caught while it writes.
        const auto script = juce::String ("\"$0\" \"$1\" \"$2\" --block 1 --quiet & pid=$!; ")
                            + "while [ ! -e \"$3\" ] && kill -0 $pid 2>/dev/null; do sleep 0.02; done; kill -" + c.signal + " $pid; wait $pid; echo status $?";
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "bash", "-c", script, FARSOUND_RENDER_EXE, input.getFullPathName(),
                                                      output.getFullPathName(), part.getFullPathName() }));
        const auto text = shell.readAllProcessOutput();
        EXPECT_TRUE (text.contains ("status " + juce::String (c.status))) << c.signal << ": " << text;
        EXPECT_FALSE (part.exists()) << c.signal;
        EXPECT_FALSE (output.exists()) << c.signal;
    }
    EXPECT_TRUE (finished.existsAsFile());
}

TEST_F (RendererTest, MonoAnd16BitOutputWithClipWarning)
{
    const auto input = writeSine ("mono.wav", 1, 44100.0);
    const auto output = dir.getChildFile ("loud.aiff");
    const auto run = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--gain", "20", "--dry-wet", "0",
                                    "--bits", "16", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: the output clipped")) << run.output;

    const auto reader = openAudio (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
}

TEST_F (RendererTest, BadInputsFailClearlyAndLeaveNoOutput)
{
    const auto good = writeSine ("good.wav", 2);
    const auto fourChannels = writeSine ("quad.wav", 4);
    auto notAudio = dir.getChildFile ("text.wav");
    notAudio.replaceWithText ("not audio");
    const auto out = dir.getChildFile ("out.wav").getFullPathName();

    const struct { juce::StringArray args; int exitCode; const char* message; } cases[] = {
        { { dir.getChildFile ("missing.wav").getFullPathName(), out }, 1, "input file not found" },
        { { notAudio.getFullPathName(), out }, 1, "cannot read" },
        { { fourChannels.getFullPathName(), out }, 1, "4 channels: only mono and stereo" },
        { { good.getFullPathName(), dir.getChildFile ("out.mp3").getFullPathName() }, 1, "unsupported output format" },
        { { good.getFullPathName(), good.getFullPathName() }, 1, "must not be the input" },
        { { good.getFullPathName(), out, "--plugin", dir.getChildFile ("none.vst3").getFullPathName() }, 1, "plug-in not found" },
        { { good.getFullPathName(), out, "--plugin", good.getFullPathName() }, 1, "not a loadable VST3" },
        { { good.getFullPathName(), out, "--distance", "21mi" }, 2, "distance must be between 0 and 20 mi (32.19 km)" },
        { { good.getFullPathName(), out, "--distance", "300yd" }, 2, "unknown distance unit 'yd': use m, km, ft or mi" },
        { { good.getFullPathName(), out, "--temperature", "20K" }, 2, "use C or F" },
        { { good.getFullPathName(), out, "--temperature", "60C" }, 2, "between -22 and 122 F (-30 and 50 C)" },
        { { good.getFullPathName(), out, "--humidity", "120" }, 2, "between 0 and 100 %" },
        { { good.getFullPathName(), out, "--gain", "25" }, 2, "at most +20 dB" },
        { { good.getFullPathName(), out, "--preset", "Paris" }, 2, "unknown preset \"Paris\"; the presets are: \"African Savanna (Summer)\"" },
        { { good.getFullPathName(), out, "--bits", "12" }, 2, "--bits must be 16, 24 or 32" },
        { { dir.getFullPathName(), out }, 1, "the input is a folder, not an audio file" },
        { { good.getFullPathName(), dir.getFullPathName() }, 1, "the output is a folder" },
        { { good.getFullPathName(), out, "--gain" }, 2, "--gain needs a value (see --help)" },
        { { good.getFullPathName(), out, "--frobnicate" }, 2, "unknown option --frobnicate (see --help)" },
        { { good.getFullPathName(), out, "--quiet=yes" }, 2, "--quiet takes no value" },
        { { good.getFullPathName(), out, "--design", "fancy" }, 2, "--design must be classic or precise" },
        { { good.getFullPathName(), out, "--altitude", "2km" }, 2, "unknown altitude unit 'km': use m or ft" },
        { { good.getFullPathName(), dir.getChildFile ("out.flac").getFullPathName(), "--bits", "32" }, 1,
          "cannot be written with 32 bits; --bits takes 16, 24 for it" },
        { { good.getFullPathName() }, 2, "an INPUT and an OUTPUT file are needed" },
        { { good.getFullPathName(), out, "--frobnicate", "1" }, 2, "unknown option --frobnicate" },
        { { good.getFullPathName(), good.getFullPathName(), out }, 2, "several inputs need --out-dir" },
        { { good.getFullPathName(), out, "--distances", "1m,2m" }, 2, "a ladder of distances needs --out-dir" },
        { { good.getFullPathName(), out, "--path", "1m,2m", "--distance", "3m" }, 2, "--path cannot be combined" },
        { { good.getFullPathName(), out, "--jobs", "0" }, 2, "--jobs must be a whole number from 1 to 64" },
        { { good.getFullPathName(), "--out-dir", dir.getFullPathName(), "--snapshot", "w.png" }, 2, "--snapshot needs a single OUTPUT" },
        { { good.getFullPathName(), out, "--format", "mp3" }, 2, "--format must be wav, aiff or flac" },
        { { good.getFullPathName(), out, "--path", "10m,32km", "--travel-time" }, 1, "half the speed of sound" },
    };
    const int filesBefore = filesInDir();
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.message << "\n" << run.output;
        EXPECT_EQ (filesInDir(), filesBefore) << c.args.joinIntoString (" ");
    }
}

TEST (RendererSearch, FindsTheFirstBundleInOrderAndNamesEveryPlaceTried)
{
    namespace hosting = farsound::hosting;
    const juce::TemporaryFile folder;
    const auto scratch = folder.getFile();
    const auto home = scratch.getChildFile ("home"), root = scratch.getChildFile ("root");
    const auto built = scratch.getChildFile ("build/Farsound.vst3");
    const auto user = home.getChildFile (".vst3/Farsound.vst3");
    const auto local = root.getChildFile ("usr/local/lib/vst3/Farsound.vst3");
    const auto system = root.getChildFile ("usr/lib/vst3/Farsound.vst3");

    const struct { std::vector<juce::File> present; juce::File expected; } cases[] = {
        { { built, user, local, system }, built },
        { { user, local, system }, user },
        { { local, system }, local },
        { { system }, system },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        scratch.deleteRecursively();
        for (const auto& bundle : c.present)
            ASSERT_TRUE (bundle.createDirectory());

        const auto places = hosting::bundleSearchPlaces (built, home, root);
        EXPECT_EQ (places.contains (built), built.isDirectory()); // a gone build tree is not searched
        const auto found = hosting::findBundle (places);
        EXPECT_EQ (found.bundle, c.expected) << c.expected.getFullPathName();
        if (c.expected == juce::File())
            for (const auto& place : { user, local, system })
                EXPECT_TRUE (found.error.contains (place.getFullPathName())) << found.error;
    }
    scratch.deleteRecursively();

    const auto help = runRenderer ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("plug-in search order")) << help.output;
    EXPECT_TRUE (help.output.contains ("/usr/local/lib/vst3/Farsound.vst3")) << help.output;
    EXPECT_TRUE (help.output.contains ("/usr/lib/vst3/Farsound.vst3")) << help.output;
}
