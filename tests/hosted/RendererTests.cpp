// farsound-render run as a user runs it: exit codes, messages and the files it leaves.

#include "AudioWriter.h"
#include "HostedPlugin.h"
#include "InputReader.h"
#include "RenderOptions.h"
#include "RenderedAudio.h"
#include "RendererRun.h"
#include "dsp/ClassicDesign.h"
#include "dsp/ParameterTable.h"
#include "dsp/SpeedOfSound.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

namespace
{
using farsound::testing::readAll;
using farsound::testing::runRenderer;
using farsound::testing::sameAudio;

std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

class RendererTest : public farsound::testing::ScratchFolderTest
{
protected:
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
    const auto run = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--distance", "1km", "--preset", "london (spring)",
                                    "--distance-to", "2mi", "--snapshot", picture.getFullPathName() });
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
    EXPECT_EQ (image.getWidth(), 1220);
    EXPECT_EQ (image.getHeight(), 676);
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

// Near 2 km every design has a diagnostic table. --diagnostics collects every one, as the design
// writes it; without it the render prints none.
TEST_F (RendererTest, DiagnosticTablesGoToTheirFileOrNowhere)
{
    const auto input = writeSine ("in.wav", 2);
    const auto tables = dir.getChildFile ("tables.txt");
    const char* distance = "2011.68m"; // the middle of the distance range
    const auto collected = runRenderer ({ input.getFullPathName(), dir.getChildFile ("a.wav").getFullPathName(), "--distance", distance,
                                          "--diagnostics", tables.getFullPathName() });
    ASSERT_EQ (collected.exitCode, 0) << collected.output;
    EXPECT_FALSE (collected.output.contains ("Iterative")) << collected.output;

    // The steady setting designs the same cascade every 63 samples: every table is this one.
    std::ostringstream one;
    farsound::ClassicDesign design;
    const float value = *farsound::parameterRow (farsound::Parameter::distance).parse (distance).value;
    ASSERT_TRUE (farsound::isInDiagnosticWindow (value));
    designClassicCascade (
        { value, farsound::defaultOf (farsound::Parameter::temperature), farsound::defaultOf (farsound::Parameter::humidity), 1.0f },
        48000.0, design, one);
    // Every table in the file is this one, whole, and none is missing; anything else on the
    // stream (a debug build's own log lines) is not a table.
    const auto text = tables.loadFileAsString().toStdString();
    const auto table = one.str();
    const std::string start = "\n=== Iterative";
    ASSERT_FALSE (text.empty());
    size_t count = 0;
    for (auto at = text.find (start); at != std::string::npos; at = text.find (start, at + table.size()), ++count)
        ASSERT_EQ (text.compare (at, table.size(), table), 0) << "table " << count << " differs";
    EXPECT_GE (count, 24000u / 63);
    EXPECT_EQ (text.find ("dropped"), std::string::npos);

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
    EXPECT_EQ (run.output.indexOf ("broken.wav: cannot read"), run.output.lastIndexOf ("broken.wav: cannot read")) << run.output;
    EXPECT_TRUE (run.output.contains ("rendered 4 of 6 files")) << run.output;
    EXPECT_TRUE (run.output.contains ("2 failed")) << run.output;
    const auto dryRun = runRenderer (
        { door.getFullPathName(), broken.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m,300m", "--dry-run" });
    EXPECT_EQ (dryRun.exitCode, 1) << dryRun.output;
    EXPECT_EQ (dryRun.output.indexOf ("broken.wav: cannot read"), dryRun.output.lastIndexOf ("broken.wav: cannot read")) << dryRun.output;
    for (const char* name : { "door@30m.wav", "door@300m.wav", "step@30m.wav", "step@300m.wav" })
        EXPECT_TRUE (out.getChildFile (name).existsAsFile()) << name;
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 4); // nothing half-written

    // A second run leaves existing outputs alone and says so; --format picks the format.
    const auto again = runRenderer (
        { door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m,3000m", "--format", "flac" });
    EXPECT_EQ (again.exitCode, 0) << again.output;
    EXPECT_TRUE (out.getChildFile ("door@3km.flac").existsAsFile()); // one spelling per distance
    const auto skip = runRenderer ({ door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m" });
    EXPECT_EQ (skip.exitCode, 0) << skip.output;
    EXPECT_TRUE (skip.output.contains ("skipped " + out.getChildFile ("door@30m.wav").getFullPathName())) << skip.output;
    // Nothing rendered: no audio and no speed to speak of.
    const auto allSkipped = runRenderer ({ door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m,300m" });
    EXPECT_EQ (allSkipped.exitCode, 0) << allSkipped.output;
    EXPECT_TRUE (allSkipped.output.contains ("rendered 0 of 2 files, 2 skipped\n")) << allSkipped.output;
    EXPECT_FALSE (allSkipped.output.contains ("real time")) << allSkipped.output;
    // An output that would be its own input is refused, with --overwrite or without; never offered it.
    for (const char* overwrite : { "--quiet", "--overwrite" })
    {
        const auto own = runRenderer ({ door.getFullPathName(), "--out-dir", dir.getFullPathName(), overwrite });
        EXPECT_EQ (own.exitCode, 1) << own.output;
        EXPECT_TRUE (own.output.contains ("the output must not be the input file: " + door.getFullPathName())) << own.output;
        EXPECT_FALSE (own.output.contains ("--overwrite")) << own.output;
    }
    const auto before = out.getChildFile ("door@30m.wav").getLastModificationTime();
    const auto replaced = runRenderer (
        { door.getFullPathName(), "--out-dir", out.getFullPathName(), "--distances", "30m", "--overwrite", "--verbose" });
    EXPECT_EQ (replaced.exitCode, 0) << replaced.output;
    EXPECT_TRUE (replaced.output.contains ("door.wav -> ")) << replaced.output;
    EXPECT_FALSE (replaced.output.contains ("skipped")) << replaced.output;
    EXPECT_GE (out.getChildFile ("door@30m.wav").getLastModificationTime(), before);
}

// Automation follows the input's timeline, not the host's blocks: a moving source, with and
// without travel time, gives the same file for every block size. (With the transport stopped,
// the edit controller's late copies of the automation reached the plug-in now and then.)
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
// renders, naming both. An input or a distance given twice is said to be, and so is the same file
// named in two ways; a dry run refuses them too.
TEST_F (RendererTest, CollidingOutputNamesAreRefused)
{
    const auto a = dir.getChildFile ("a");
    const auto b = dir.getChildFile ("b");
    ASSERT_TRUE (a.createDirectory() && b.createDirectory());
    const auto first = writeSine ("a/door.wav", 1);
    const auto second = writeSine ("b/door.wav", 1);
    const auto out = dir.getChildFile ("out").getFullPathName();
    const auto twice = first.getFullPathName() + " is given twice";
    const struct
    {
        juce::StringArray args;
        juce::String message;
    } cases[] = {
        { { first.getFullPathName(), second.getFullPathName(), "--out-dir", out, "--jobs", "2" },
          first.getFullPathName() + " and " + second.getFullPathName() + " would both be written to" },
        { { first.getFullPathName(), first.getFullPathName(), "--out-dir", out }, twice + " (see --help)" },
        { { first.getFullPathName(), first.getFullPathName(), "--out-dir", out, "--distances", "30m,40m" }, twice },
        { { first.getFullPathName(), a.getFullPathName() + "/../a/door.wav", "--out-dir", out },
          first.getFullPathName() + " and " + a.getFullPathName() + "/../a/door.wav are the same file" },
        { { first.getFullPathName(), "--out-dir", out, "--distances", "30m,40m,30m" }, "30m is given twice in --distances (see --help)" },
        { { first.getFullPathName(), "--out-dir", out, "--distances", "1km,0.621371mi" }, "1km is given twice in --distances" },
        { { first.getFullPathName(), "--out-dir", out, "--distances", "30m,30m", "--dry-run" }, "30m is given twice in --distances" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, 2) << c.args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("farsound-render: " + c.message)) << c.message << "\n" << run.output;
        EXPECT_FALSE (juce::File (out).exists()) << c.args.joinIntoString (" ");
    }
}

TEST_F (RendererTest, OneJobAndTwoJobsRenderTheSame)
{
    juce::StringArray inputs;
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        inputs.add (writeSine (name, 2).getFullPathName());
    for (const char* jobs : { "1", "2" })
    {
        auto args = inputs;
        args.addArray ({ "--out-dir", dir.getChildFile (juce::String ("jobs") + jobs).getFullPathName(), "--distances", "100m,2.5km",
                         "--design", "precise", "--jobs", jobs, "--quiet" });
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
        return juce::roundToInt (48000.0 * 343.2
                                 / farsound::speedOfSoundFromNormalised (t, farsound::defaultOf (farsound::Parameter::humidity), 0.0f));
    };
    const struct
    {
        const char* temperature;
        int arrival;
    } arrivals[] = { { "20C", arrivalAt ("20C") }, { "-30C", arrivalAt ("-30C") } };
    for (const auto& a : arrivals)
    {
        const auto output = dir.getChildFile (juce::String ("arrival") + a.temperature + ".wav");
        const auto run = runRenderer ({ impulse.getFullPathName(), output.getFullPathName(), "--distance", "343.2m", "--temperature",
                                        a.temperature, "--dry-wet", "0", "--travel-time", "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto audio = readAll (output);
        int peak = 0;
        for (int i = 1; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > std::abs (audio.getSample (0, peak)))
                peak = i;
        EXPECT_NEAR (peak, a.arrival, 1) << a.temperature;
        EXPECT_GE (audio.getNumSamples(), 57600 + a.arrival); // longer by the delay
    }

    // A 1 kHz tone receding from 10 m at 34.32 m/s, or approaching, is heard at c / (c + v) of
    // its pitch.
    auto tone = dir.getChildFile ("tone.wav");
    {
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, tone.createOutputStream(), 48000.0, 1, 32);
        juce::AudioBuffer<float> b (1, 3 * 48000);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0)));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    const double c = farsound::speedOfSoundFromNormalised (farsound::defaultOf (farsound::Parameter::temperature),
                                                           farsound::defaultOf (farsound::Parameter::humidity), 0.0f);
    const juce::String near = "10m", far = juce::String (10.0 + 34.32 * 3.0) + "m";
    const struct
    {
        const char* name;
        juce::String from, to;
        double speedAway;
    } moves[] = {
        { "receding", near, far, 34.32 },
        { "approaching", far, near, -34.32 },
    };
    for (const auto& m : moves)
    {
        const auto output = dir.getChildFile (juce::String (m.name) + ".wav");
        const auto run = runRenderer (
            { tone.getFullPathName(), output.getFullPathName(), "--distance", m.from, "--distance-to", m.to, "--travel-time", "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto audio = readAll (output);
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
        EXPECT_NEAR (heardHz, 1000.0 * c / (c + m.speedAway), 0.5) << m.name;
    }
}

// A pass-by glides through its closest point; timed points are where they say. The heard pitch
// against the closed form: between two arrival times t1 and t2 a tone of f makes f (te2 - te1)
// cycles, te the emission time with t = te + r(te) / c. The distance is on time: every 50 ms of
// the sound is within 0.2 Hz of the closed form (a distance 20 ms late was 2.4 Hz off at the
// closest point), and the closest point is heard within 1 ms of its time.
TEST_F (RendererTest, APassByAndTimedPathPointsAgainstTheClosedForm)
{
    constexpr double rate = 48000.0, f = 1000.0, pi = 3.14159265358979323846, seconds = 8.0;
    auto tone = dir.getChildFile ("tone.wav");
    {
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, tone.createOutputStream(), rate, 1, 32);
        juce::AudioBuffer<float> b (1, (int) (seconds * rate));
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, (float) (0.5 * std::sin (2.0 * pi * f * i / rate)));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    const double c = farsound::speedOfSoundFromNormalised (farsound::defaultOf (farsound::Parameter::temperature),
                                                           farsound::defaultOf (farsound::Parameter::humidity), 0.0f);
    const double middle = (seconds * rate - 1) / 2.0 / rate;
    const struct
    {
        const char* name;
        juce::StringArray options;
        std::function<double (double)> metresAt;
        double closestHeardAt; // 0: no closest point to time
    } paths[] = {
        { "pass-by", { "--pass-by", "90km/h,15m" }, [=] (double t) { return std::hypot (15.0, 25.0 * (t - middle)); }, middle + 15.0 / c },
        { "timed",
          { "--path", "0s:500m,4s:20m,8000ms:500m" },
          [] (double t) { return t < 4.0 ? 500.0 - 480.0 * t / 4.0 : 20.0 + 480.0 * std::min (t - 4.0, 4.0) / 4.0; },
          0.0 },
    };
    for (const auto& p : paths)
    {
        const auto output = dir.getChildFile (juce::String (p.name) + ".wav");
        juce::StringArray args { tone.getFullPathName(), output.getFullPathName(), "--travel-time", "--dry-wet", "0", "--quiet" };
        args.addArray (p.options);
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto audio = readAll (output);

        auto emittedAt = [&] (double t) { // t = te + r(te) / c, solved by bisection
            double lo = t - 2.0, hi = t;
            for (int i = 0; i < 60; ++i)
                ((lo + hi) / 2.0 + p.metresAt ((lo + hi) / 2.0) / c > t ? hi : lo) = (lo + hi) / 2.0;
            return lo;
        };
        // The heard pitch over [at, at + length), and the closed form's over the same cycles.
        struct Pitch
        {
            double heard, expected;
        };
        auto pitchOver = [&] (double at, double length) {
            const int from = (int) (at * rate), to = (int) ((at + length) * rate);
            double first = -1.0, last = -1.0;
            int crossings = 0;
            for (int i = from + 1; i < to; ++i)
            {
                const float a = audio.getSample (0, i - 1), b = audio.getSample (0, i);
                if (a < 0.0f && b >= 0.0f)
                {
                    const double t = (i - 1 + a / (a - b)) / rate;
                    if (first < 0.0)
                        first = t;
                    last = t;
                    ++crossings;
                }
            }
            return Pitch { (crossings - 1) / (last - first), f * (emittedAt (last) - emittedAt (first)) / (last - first) };
        };

        // Every 50 ms from the first sound's arrival to the last's, corners and closest point included.
        const double firstHeard = p.metresAt (0.0) / c, lastHeard = seconds + p.metresAt (seconds) / c;
        double worst = 0.0, worstAt = 0.0;
        for (double at = firstHeard + 0.05; at + 0.1 < lastHeard; at += 0.05)
        {
            const auto pitch = pitchOver (at, 0.05);
            if (std::abs (pitch.heard - pitch.expected) > std::abs (worst))
            {
                worst = pitch.heard - pitch.expected;
                worstAt = at;
            }
        }
        EXPECT_LE (std::abs (worst), 0.2) << p.name << ": " << worst << " Hz at " << worstAt << " s";

        // The closest point is heard where the pitch passes the source's: found between 10 ms
        // windows 2 ms apart, by linear interpolation.
        if (p.closestHeardAt > 0.0)
        {
            double previousAt = 0.0, previousHz = 0.0, heardAt = 0.0;
            for (double centre = p.closestHeardAt - 0.05; centre < p.closestHeardAt + 0.05; centre += 0.002)
            {
                const double hz = pitchOver (centre - 0.005, 0.01).heard;
                if (previousAt > 0.0 && previousHz > f && hz <= f)
                    heardAt = previousAt + (centre - previousAt) * (previousHz - f) / (previousHz - hz);
                previousAt = centre;
                previousHz = hz;
            }
            EXPECT_NEAR (heardAt, p.closestHeardAt, 0.001) << p.name;
        }
    }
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
    const auto script = "cat '" + piped.getFullPathName() + "' | '" + juce::String (FARSOUND_RENDER_EXE) + "' - - --distance 1km > '"
                        + fromPipe.getFullPathName() + "'";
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
    const struct
    {
        const char* name;
        unsigned bits;
    } cases[] = { { "a.wav", 32 }, { "a.aif", 24 }, { "a.flac", 24 } };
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

// Interrupted (Ctrl-C, Ctrl-\, SIGTERM, the terminal closing), the renderer removes the partial
// output, says which outputs were finished and ends with the signal's usual status; a finished
// output stays.
TEST_F (RendererTest, InterruptsLeaveNoPartialFiles)
{
    const auto input = writeSine ("long.wav", 2, 48000.0, 24, 10.0);
    const auto shortInput = writeSine ("short.wav", 1);
    const auto finished = dir.getChildFile ("finished.wav");
    ASSERT_EQ (runRenderer ({ shortInput.getFullPathName(), finished.getFullPathName(), "--quiet" }).exitCode, 0);
    const auto batch = dir.getChildFile ("batch");

    const struct
    {
        const char* signal;
        int status;
        juce::StringArray args;
        juce::File part;
        juce::String note;
    } cases[] = {
        { "INT",
          130,
          { input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName() },
          dir.getChildFile (".out.wav.part"),
          "farsound-render: interrupted; 0 of 1 output finished\n" },
        { "QUIT",
          131,
          { input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName() },
          dir.getChildFile (".out.wav.part"),
          "farsound-render: interrupted; 0 of 1 output finished\n" },
        { "TERM",
          143,
          { input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName() },
          dir.getChildFile (".out.wav.part"),
          "farsound-render: interrupted; 0 of 1 output finished\n" },
        { "HUP",
          129,
          { input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName() },
          dir.getChildFile (".out.wav.part"),
          "farsound-render: interrupted; 0 of 1 output finished\n" },
        // One at a time, the short input first: caught in the long one, the short one is done.
        { "INT",
          130,
          { shortInput.getFullPathName(), input.getFullPathName(), "--out-dir", batch.getFullPathName(), "--jobs", "1" },
          batch.getChildFile (".long.wav.part"),
          "farsound-render: interrupted; 1 of 2 outputs finished:\n  " + batch.getChildFile ("short.wav").getFullPathName() + "\n" },
    };
    for (const auto& c : cases)
    {
        // Block size 1 makes the render slow enough to be caught while it writes; no core file.
        const auto script = juce::String ("ulimit -c 0; \"$0\" \"$@\" --block 1 --quiet & pid=$!; ") + "while [ ! -e '"
                            + c.part.getFullPathName() + "' ] && kill -0 $pid 2>/dev/null; do sleep 0.02; done; kill -" + c.signal
                            + " $pid; wait $pid; echo status $?";
        juce::StringArray command { "bash", "-c", script, FARSOUND_RENDER_EXE };
        command.addArray (c.args);
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (command));
        const auto text = shell.readAllProcessOutput();
        EXPECT_TRUE (text.contains ("status " + juce::String (c.status))) << c.signal << ": " << text;
        EXPECT_TRUE (text.contains (c.note)) << c.signal << ": " << text;
        EXPECT_FALSE (c.part.exists()) << c.signal;
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << c.signal;
    }
    EXPECT_TRUE (finished.existsAsFile());
    EXPECT_TRUE (batch.getChildFile ("short.wav").existsAsFile());
    EXPECT_FALSE (batch.getChildFile ("long.wav").exists());
}

// A write that fails says why, as the system says it, and leaves nothing half-written: standard
// output on a full device, and a file on a full disk (a small tmpfs, where mounting one is
// allowed). The last bytes of a full disk's file went unreported before, and the file was kept.
TEST_F (RendererTest, WriteFailuresSayWhyAndLeaveNothing)
{
    const auto input = writeSine ("in.wav", 2);
    const auto full = dir.getChildFile ("full");
    ASSERT_TRUE (full.createDirectory());
    const bool mounted =
        farsound::testing::runCommand ({ "mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", full.getFullPathName() }).exitCode == 0;
    const auto onFullDisk = full.getChildFile ("out.wav").getFullPathName();
    const struct
    {
        juce::String command, message;
        bool needsMount;
    } cases[] = {
        { "\"$R\" '" + input.getFullPathName() + "' - > /dev/full",
          "farsound-render: writing to standard output failed: No space left on device\n", false },
        { "\"$R\" '" + input.getFullPathName() + "' '" + onFullDisk + "'",
          "farsound-render: writing " + onFullDisk + " failed: No space left on device\n", true },
        { "\"$R\" '" + input.getFullPathName() + "' '" + onFullDisk + "' --bits 16",
          "farsound-render: writing " + onFullDisk + " failed: No space left on device\n", true },
    };
    for (const auto& c : cases)
    {
        if (c.needsMount && ! mounted)
            continue;
        const auto run = farsound::testing::runPiped (c.command);
        EXPECT_EQ (run.exitCode, 1) << c.command << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.command << "\n" << run.output;
        EXPECT_EQ (full.getNumberOfChildFiles (juce::File::findFiles), 0) << c.command;
    }
    if (mounted)
        farsound::testing::runCommand ({ "umount", full.getFullPathName() });
    else
        std::cout << "[   NOTE   ] no tmpfs could be mounted: the full disk's file is not tried\n";
}

TEST_F (RendererTest, MonoAnd16BitOutputWithClipWarning)
{
    const auto input = writeSine ("mono.wav", 1, 44100.0);
    const auto output = dir.getChildFile ("loud.aiff");
    const auto run = runRenderer (
        { input.getFullPathName(), output.getFullPathName(), "--gain", "20", "--dry-wet", "0", "--bits", "16", "--quiet" });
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

    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    } cases[] = {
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
        { { good.getFullPathName(), out, "--preset", "Paris" },
          2,
          "unknown preset \"Paris\"; the presets are: \"African Savanna (Summer)\"" },
        { { good.getFullPathName(), out, "--bits", "12" }, 2, "--bits must be 16, 24 or 32" },
        { { dir.getFullPathName(), out }, 1, "the input is a folder, not an audio file" },
        { { good.getFullPathName(), dir.getFullPathName() }, 1, "the output is a folder" },
        { { good.getFullPathName(), out, "--gain" }, 2, "--gain needs a value (see --help)" },
        { { good.getFullPathName(), out, "--frobnicate" }, 2, "unknown option --frobnicate (see --help)" },
        { { good.getFullPathName(), out, "--quiet=yes" }, 2, "--quiet takes no value" },
        { { good.getFullPathName(), out, "--design", "fancy" }, 2, "--design must be classic or precise" },
        { { good.getFullPathName(), out, "--altitude", "2yd" }, 2, "unknown altitude unit 'yd': use m, km or ft" },
        { { good.getFullPathName(), out, "--ground", "sand" }, 2, "--ground must be off, hard, grass, snow, soil or water (see --help)" },
        { { good.getFullPathName(), out, "--source-height", "120m" }, 2, "source height must be between 0 and 100 m (328.1 ft)" },
        { { good.getFullPathName(), out, "--listener-height", "5" }, 2, "listener height needs a unit: m, km or ft" },
        { { good.getFullPathName(), dir.getChildFile ("out.flac").getFullPathName(), "--bits", "32" },
          1,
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
        { { good.getFullPathName(), out, "--travel", "warp" }, 2, "--travel must be off, doppler or delay" },
        { { good.getFullPathName(), out, "--travel", "delay", "--travel-time" }, 2, "--travel-time is --travel doppler" },
        { { good.getFullPathName(), out, "--path", "0s:10m,20m" }, 2, "give every point on --path a time, or none" },
        { { good.getFullPathName(), out, "--path", "1s:10m,1s:20m" }, 2, "the times on --path must rise" },
        { { good.getFullPathName(), out, "--path", "1h:10m,2h:20m" }, 2, "a time on --path must be a number of s or ms" },
        { { good.getFullPathName(), out, "--pass-by", "25m/s" }, 2, "--pass-by needs a speed and the closest distance" },
        { { good.getFullPathName(), out, "--pass-by", "25kn,15m" }, 2, "--pass-by needs a speed" },
        { { good.getFullPathName(), out, "--pass-by", "25m/s,15m", "--distance", "3m" }, 2, "--pass-by cannot be combined" },
        { { good.getFullPathName(), out, "--pass-by", "200m/s,15m", "--travel-time" }, 1, "half the speed of sound" },
        // A dry run refuses what the render refuses, in the same words (344.24 m/s at the defaults).
        { { good.getFullPathName(), out, "--pass-by", "180m/s,15m", "--travel-time" },
          1,
          "farsound-render: the source moves at 180.0 m/s; travel time follows sources up to half the speed of sound (172.1 m/s)\n" },
        { { good.getFullPathName(), out, "--pass-by", "180m/s,15m", "--travel-time", "--dry-run" },
          1,
          "farsound-render: the source moves at 180.0 m/s; travel time follows sources up to half the speed of sound (172.1 m/s)\n" },
        { { good.getFullPathName(), out, "--path", "0s:10m,1s:400m", "--travel", "delay", "--dry-run" },
          1,
          "the source moves at 390.0 m/s" },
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

namespace
{
// Reads an input to its end as a render does, in order; a stream's length is known only then.
juce::int64 framesRead (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> block ((int) reader.numChannels, 512);
    juce::int64 position = 0;
    while (position < reader.lengthInSamples)
    {
        const int n = (int) juce::jmin ((juce::int64) 512, reader.lengthInSamples - position);
        if (! reader.read (&block, 0, n, position, true, true))
            break;
        position += juce::jmin ((juce::int64) n, reader.lengthInSamples - position);
    }
    return position;
}

std::string littleEndian (juce::uint32 value)
{
    return { (char) (value & 0xff), (char) ((value >> 8) & 0xff), (char) ((value >> 16) & 0xff), (char) (value >> 24) };
}

std::string wavChunk (const char* id, const std::string& body, std::optional<juce::uint32> declared = {})
{
    return std::string (id, 4) + littleEndian (declared.value_or ((juce::uint32) body.size())) + body
           + (body.size() % 2 != 0 ? std::string (1, '\0') : std::string());
}

// A WAV file of 16-bit mono samples at 8 kHz with the chunks given after "fmt "; or of another
// encoding's format tag (7: u-law) with the same fields.
std::string wavFile (const std::string& chunks, char formatTag = 1)
{
    const std::string fmt = std::string ({ formatTag, '\0', '\1', '\0' }) + littleEndian (8000) + littleEndian (16000)
                            + std::string ("\x02\x00\x10\x00", 4);
    const auto body = "WAVE" + wavChunk ("fmt ", fmt) + chunks;
    return "RIFF" + littleEndian ((juce::uint32) body.size()) + body;
}
} // namespace

// A chunk other than the audio that claims more bytes than the file holds, or an AIFF marker or
// comment chunk that promises more entries than it holds, is refused before JUCE's readers see
// it: they allocated it whole or went on reading entries past its end, and took seconds to
// minutes and hundreds of megabytes for a file of a hundred bytes. The audio chunk may still
// claim more (a piped stream, a cut recording). An AIFF of a sample size JUCE does not convert
// is refused too: reading one never returned.
TEST (RendererInput, ChunksClaimingMoreThanTheFileHoldsAreRefused)
{
    // Found by fuzzing standard input: a "cue " chunk that claims 16 MB of 32 bytes.
    const std::string cueClaims16MB ("\x52\x49\x46\x46\x74\x04\x00\x00\x57\x41\x56\x45\x66\x6d\x74\x20\x10\x00\x00\x00\x01\x00\x02\x52"
                                     "\x49\x46\x46\x24\xf0\xff\x7f\x57\x41\x56\x45\x66\x63\x75\x65\x20\x00\x00\x00\x01\x30\x00\x02\x00"
                                     "\x80\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x35\xa3\x24\xc2\xb7\x7f\x00\x00\x04\x22\x00"
                                     "\x32\x00\xf6\xbb",
                                     76);
    // Found by fuzzing audio files: an AIFF "COMT" chunk that claims 21618 bytes of 86 and promises
    // 27502 comments.
    const std::string comtClaims21kB ("\x46\x4f\x52\x4d\x00\x00\x00\x82\x41\x49\x46\x46\x43\x4f\x4d\x54\x00\x00\x54\x72\x6b\x6e\x00\x1a"
                                      "\x00\x01\xe7\x44\x2c\x02\x00\x00\x00\x10\x50\x72\x6f\x63\x65\x73\xff\xff\xff\xff\xff\xff\xff\xff"
                                      "\xff\xff\xff\x00\x66\xff\x73\x65\x64\x20\x62\x79\x20\x53\x4f\x58\x43\x4f\x4d\xda\xe3\xee\xfa\x03"
                                      "\x07\x05\x01\xfc\xf9\xfb\x02\x0c\x19\x23\x27\x24\x16\x02\xeb\xd6\xc7\xc4\xcb\xdd\xf6\x11\x29\x30"
                                      "\x3c\x36\x25\x0f\xf8\xe6\xdb\xd9\xe0\xea",
                                      106);
    // Found by fuzzing audio files: an AIFF "COMT" chunk of 26 bytes, as long as one comment, that
    // promises 65281 comments.
    const std::string comtPromises65281 ("\x46\x4f\x52\x4d\x00\x00\x00\x82\x41\x49\x46\x46\x43\x4f\x4d\x54\x00\x00\x00\x1a\xff\x01\xe7\x44"
                                         "\x2c\x02\x00\x00\x00\x10\x50\x72\x6f\x63\x65\x6b\x77\x6f\x00\x40\x60\x00\x00\x53\x6f\x58\x43\x4f"
                                         "\x4d\x4d\x00\x00\x00\x12\x00\x01\x00\x00\x00\x32\x00\x08\x40\x0b\xfa\x00\x00\x00\x00\x00\x00\x00"
                                         "\x53\x53\x4e\x44\x00\x00\x00\x3a\x5a\xeb\x2d\x56\x6d\x7f\x00\x00\x03\x1a\x30\x3b\x3c\x30\x1d\x06"
                                         "\xf1\xe1\xd9\xda\x80\xbb\x00\x00\x07\x05\x01\xfc\xf9\xfb\x02\x0c\x19\x23\x27\x24\x16\x02\xeb\xd6"
                                         "\xc7\xc4\xcb\xdd\xf6\x11\x29\x39\x3c\x36\x25\x0f\xf8\xe6\xdb\xd9\xe0\xea",
                                         138);
    auto oneComment = comtPromises65281;
    oneComment[20] = '\0'; // the count, big-endian
    oneComment[21] = '\1';
    // Found by fuzzing audio files: an AIFF whose samples are 27502 bits, a frame larger than the
    // reader's buffer, so that reading never returned.
    const std::string aiff27502Bits ("\x46\x4f\x52\x4d\x00\x00\x04\x9e\x41\x49\x46\x43\x46\x56\x45\x52\x00\x00\x00\x04\xa2\x80\x51\x40"
                                     "\x43\x4f\x4d\x4d\x00\x00\x00\x26\x00\x02\x02\x00\x54\x72\x6b\x6e\x40\x0e\xac\x44\x00\x00\x00\x00"
                                     "\x00\x00\x4e\x4f\x4e\x45\x0e\x6e\x6f\x74\x20\x63\x6f\x6d\x70\x72\x65\x73\x73\x2a\x9c\xd4\xd7\x1c"
                                     "\x20",
                                     73);
    const std::string fourSamples ("\x00\x01\x00\x02\x00\x03\x00\x04", 8);
    const std::string oneCue = littleEndian (1) + littleEndian (7) + littleEndian (0) + "data" + littleEndian (0) + littleEndian (0)
                               + littleEndian (2);

    const struct
    {
        const char* what;
        std::string bytes;
        const char* name;
        const char* error;
        juce::int64 samples;
    } cases[] = {
        { "cue chunk claiming 16 MB, piped", cueClaims16MB, nullptr,
          "standard input is a damaged WAV stream (its 'cue ' chunk claims 16777216 bytes, 32 follow)", 0 },
        { "cue chunk claiming 16 MB, a file", cueClaims16MB, "/in.wav", "(its 'cue ' chunk claims 16777216 bytes, 32 follow)", 0 },
        { "COMT chunk claiming 21 kB", comtClaims21kB, "/in.aiff", "(its 'COMT' chunk claims 21618 bytes, 86 follow)", 0 },
        { "COMT chunk promising 65281 comments", comtPromises65281, "/in.aiff", "(its 'COMT' chunk promises 65281 entries in 26 bytes)",
          0 },
        // Its sound data chunk's offset points past the end of the file: nothing to read.
        { "the same with one comment", oneComment, "/in.aiff", nullptr, 0 },
        { "AIFF of 27502-bit samples", aiff27502Bits, "/in.aiff", "the input has 27502-bit samples: AIFF is read with 8, 16, 24 or 32 bits",
          0 },
        { "a list chunk claiming too much after the audio", wavFile (wavChunk ("data", fourSamples) + wavChunk ("LIST", "INFO", 1000)),
          "/in.wav", "(its 'LIST' chunk claims 1000 bytes, 4 follow)", 0 },
        { "a cue point", wavFile (wavChunk ("cue ", oneCue) + wavChunk ("data", fourSamples)), "/in.wav", nullptr, 4 },
        { "a cue point, piped", wavFile (wavChunk ("cue ", oneCue) + wavChunk ("data", fourSamples)), nullptr, nullptr, 4 },
        { "audio claiming more than it holds, piped", wavFile (wavChunk ("data", fourSamples, 0xffffffffu)), nullptr, nullptr, 4 },
        // Encodings JUCE's reader does not decode are named, not called damaged.
        { "u-law", wavFile (wavChunk ("data", fourSamples), 7), "/in.wav",
          "the input is u-law WAV: WAV is read as 8 to 32-bit PCM or 32-bit float", 0 },
        { "u-law, piped", wavFile (wavChunk ("data", fourSamples), 7), nullptr, "the input is u-law WAV", 0 },
        { "IMA ADPCM", wavFile (wavChunk ("data", fourSamples), 0x11), "/in.wav", "the input is IMA ADPCM WAV", 0 },
        { "Microsoft ADPCM, piped", wavFile (wavChunk ("data", fourSamples), 2), nullptr, "the input is Microsoft ADPCM WAV", 0 },
        { "an unnamed encoding", wavFile (wavChunk ("data", fourSamples), 0x40), "/in.wav", "the input is encoding 0x0040 WAV", 0 },
    };
    for (const auto& c : cases)
        // Piped: read as it arrives, and stored first (as a moving source needs).
        for (const bool stored : { false, true })
        {
            if (stored && c.name != nullptr)
                continue;
            juce::MemoryBlock block (c.bytes.data(), c.bytes.size());
            std::unique_ptr<juce::AudioFormatReader> reader;
            juce::String error;
            if (c.name == nullptr)
            {
                std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (block, false);
                error = farsound::render::openInput (juce::File(), &stream, stored, reader);
            }
            else
                error = farsound::render::openInputData (juce::File (c.name), block, reader);

            const auto what = juce::String (c.what) + (stored ? ", stored" : "");
            if (c.error != nullptr)
                EXPECT_TRUE (error.contains (c.error)) << what << ": " << error;
            else
            {
                ASSERT_TRUE (error.isEmpty()) << what << ": " << error;
                EXPECT_EQ (framesRead (*reader), c.samples) << what;
            }
        }
}

namespace
{
// A FLAC file of a sine, written by JUCE's own writer.
std::string flacFile (int channels, int samples)
{
    juce::MemoryBlock data;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::FlacAudioFormat().createWriterFor (new juce::MemoryOutputStream (data, false), 44100.0, (unsigned) channels, 16, {}, 0));
        juce::AudioBuffer<float> sine (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                sine.setSample (c, i, 0.5f * std::sin (0.05f * (float) i));
        writer->writeFromAudioSampleBuffer (sine, 0, samples);
    } // the writer finishes the stream and deletes it
    return std::string ((const char*) data.getData(), data.getSize());
}

// Where a FLAC file's frames start: after the metadata block marked last.
size_t flacFramesStart (const std::string& flac)
{
    size_t at = 4;
    for (bool last = false; ! last && at + 4 <= flac.size();)
    {
        last = ((unsigned char) flac[at] & 0x80) != 0;
        at += 4
              + (((size_t) (unsigned char) flac[at + 1] << 16) | ((size_t) (unsigned char) flac[at + 2] << 8)
                 | (unsigned char) flac[at + 3]);
    }
    return at;
}
} // namespace

// A FLAC input is decoded once before JUCE reads it and refused unless it decodes cleanly: every
// frame of the stream's channel count, none damaged, as many samples as the header promises.
// Then JUCE's reader reads it in order; where frames did not run on in order it jumped, and from
// a frame of fewer channels than the header names it read past libFLAC's buffers.
TEST (RendererInput, FlacThatDoesNotDecodeCleanlyIsRefused)
{
    // Found by fuzzing audio files: JUCE's reader jumped to a position in it, landed on a frame of
    // fewer channels than the header names and read past libFLAC's buffers.
    const std::string foundByFuzzing (
        "\x66\x4c\x61\x43\x00\x00\x00\x22\x10\x00\x10\x00\x00\x02\xf9\x00\x02\x41\x49\x46\x43\x53\x53\x4e\x44\x58\x02\x2a\xff\x2d\xe6\xe0"
        "\x06\xe1\xac\x48\xa9\x6f\xc7\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"
        "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x33\x6f\x34\x84\x00\x00\x44\x20\x00\x00\x00\x72\x65\x66"
        "\x65\x72\x65\x6e\x63\x65\x20\x6c\x69\x62\x46\x4c\x41\x43\x20\x31\x2e\x34\x2e\x32\x20\x32\x30\x32\x32\x31\x30\x32\x32\x01\x00\x00"
        "\x00\x18\x00\x00\x00\x43\x6f\x6d\x6d\x65\x6e\x74\x3d\x50\x72\x6f\x63\x65\x73\x73\x65\x64\x20\x62\x79\x20\x53\x6f\x58\xff\xf8\x7b"
        "\x0c\x00\x02\x57\x75\x4e\x00\x0c\xc4\x01\xe2\xed\x04\x8d\xb4\x07\x1a\x1f\x09\x3a\x95\x0b\x52\x3a\x0d\xa7\xa0\x10\x06\x70\xe5\x0f"
        "\xba\xc4\x1c\xa4\xfa\x9f\x7a\x27\xed\x69\x02\x66\x7e\xd6\x07\x20\x00\x00\x00\x00\x00\x03\xe4\x08\x08\x00\x23\x12\x4d\x0f\x71\x1e"
        "\x1b\x0e\x02\xe3\xaa\xa5\x93\x63\xf9\xd3\x62\x05\xba\xed\xe9\x0b\x95\xcc\x65\x08\x1b\x49\xd6\xe3\x98\x2f\x3f\xd8\xe9\x99\x1f\x15"
        "\xdf\x6e\x19\xbf\x09\xe0\xf0\xda\xa6\xed\xe0\xf3\x9a\xf6\xf7\xd9\xf4\xdb\xa6\xd7\xda\x74\x1c\x26\xd1\xd0\x75\x1b\xf6\xdd\xc3\x74"
        "\xfb\xd6\xcb\xbf\xf1\xbc\x06\xbd\xb2\x71\x5b\x56\xb9\x63\x28\xb6\x2b\x91\xca\xe6\x73\x9b\xdb\x19\x1c\x82\xdf\xb5\xa5\x45\x26\xfe"
        "\x14\x3a\x72\xe7\x59\x85\xa2\xc6\x8a\xc8\x49\x5f\x10\x96\x18\x1a\x14\x1e\x9c\x89\x0c\x45\x67\xc2\xf1\x08\x9c\x62\x2c\x16\x0b\xc5"
        "\xa3\xa1\x40\xd4\x62\x31\x1c\x09\xc7\x22\xf1\x80\xc8\x4a\x3a\x10\x8c\xc4\x42\xa1\x39\xf0\x9c\xe0\x4a\x62\x20\x2d\x28\xd8\xc0\x58"
        "\xf8\x50\xc8\xd1\xa1\x02\xc6\x09\x3e\x41\x57\x12\x45\x47\x33\x21\xbf\xd4\x28\xd6\xa7\x76\x9c\xad\x49\x6b\x92\x32\xb2\x32\x92\xf2"
        "\x53\x12\xd2\xd2\xb3\x32\x33\x32\x72\x53\x17\xa4\xa5\x2b\x4c\xd0\x93\xa5\x66\x9d\x1a\x5d\x7d\xb7\x18\x69\xb2\x0d\xaa\x4d\x73\x66"
        "\xb9\xf3\x62\x47\x25\xcf\x0c\xc9\x8d\x0b\x0e\xcb\x84\x26\xe7\x62\x93\x31\xa9\xa8\xc4\x4c\x25\x19\x88\xc6\xa2\x51\xb8\x98\x70\x28"
        "\x1a\x8a\xc6\x22\xf1\x48\xc8\x4a\x32\x10\x8c\x4e\xc5\xe6\xe2\x93\x51\x01\xa9\xb1\x81\x99\x31\x83\xc2\xc6\x64\x8b\x1d\xa5\x64\x8f"
        "\x5a\xdc\x4d\x74\x7b\xeb\x43\x45\x53\x55\x6b\x63\x7f\x74\x2f\xca\x95\x0a\xb1\x4e\xaf\x55\x6d\x55\xbb\x75\xa6\xd9\x76\xb8\xde\x6f"
        "\x97\x99\x16\xfd\x22\x49\x52\x04\xa1\x23\x49\x52\x84\x8b\x2a\xc8\x92\xac\x8f\x27\xc9\x72\x4c\x95\x23\xc9\x12\x0c\x91\x78\x91\x2e"
        "\xf7\x8b\xc5\xae\xed\x5e\xba\xd4\xed\x95\x0a\xd5\x3e\x95\x48\xa1\x7c\xfc\x79\x72\xf8\x69\x73\x65\xe7\xe7\x65\xa6\x6e\x20\xf4\x25"
        "\xb9\x1e\xe3\xc3\x8b\xd9\x0c\x8a\x4b\x2b\x14\xcc\x06\x13\x41\xb0\xe6\x75\x3e\x9f\x44\x71\x08\x52\x12\x45\x61\x58\x54\x18\x85\x71"
        "\x98\x5e\x19\x46\xa1\x78\x77\x16\x07\xc1\x70\x76\x18\xc6\xf1\x9c\x6b\x1a\x06\x31\xb0\x59\x1b\x45\x31\x9c\x51\x17\x45\x01\x44\x4d"
        "\x11\xc4\x73\xf1\xf8\xf2\x6e\x39\x19\xcc\x85\xf2\xb9\x58\x9c\x48\x7d\x21\xb9\x3a\x32\x34\x30\x29\xa9\x9e\x3a\x6a\x0e\x76\x4e\x7e"
        "\xd7\x07\x66\xff\x8f\xdf\xff\xcd\x06\xa5\x57\xa7\xd3\xec\xd6\xeb\x05\x76\xed\x7e\xb9\xda\xee\xb2\xe5\xee\xe7\x7f\x98\x25\x0b\xad"
        "\xf2\x6b\x96\xef\x77\x49\xa6\x6a\xbc\xdb\xa5\xc9\xea\xed\x62\x93\xe7\xbb\xfd\x3a\xf7\x3c\x49\x7e\xd6\x09\xd2\x4c\xef\xf5\x9a\x65"
        "\x4e\x5c\xc9\x3e\x5c\xe5\xe4\x38\xcc\x5c\xd4\x77\x99\xc3\x90\x4f\x86\x04\x04\xa2\xc3\x08\x18\x82\x42\x22\x26\x70\xd1\x89\x54\x46"
        "\x22\x03\x11\x38\x90\x46\x8a\x11\xf1\x79\x87\xa4\x8f\x20\x3b\x1b\x58\x45\x4a\xf2\x12\x11\xf3\x80\x8c\xc9\xa2\xb9\x20\xb8\x6e\xcd"
        "\x42\x4c\x52\x01\x8e\x9c\xcc\x27\x2d\x1b\xb9\x78\xca\xd2\x9c\xd1\x0b\xa2\x2c\x6e\xac\xc5\x01\xca\xdf\xc0\xe2\xf8\x12\x30\xbb\x1c"
        "\x95\xf2\x99\x54\x2c\x70\xda\x07\x55\xda\x6c\xd0\xdf\x60\x76\xdc\x9c\x66\x7f\x5a\x87\xcb\x01\x64\x6a\x2c\x8b\x88\xd7\x6c\x14\xa8"
        "\x26\xa8\x01\x7c\xd0\x1f\x37\x00\x07\x3b\x80\x00\x00\x00\x1e\xbe\x00\x00\x26\xc4\x49\xe2",
        918);
    const auto stereo = flacFile (2, 3000), mono = flacFile (1, 3000);
    const auto monoFramesInStereo = stereo.substr (0, flacFramesStart (stereo)) + mono.substr (flacFramesStart (mono));
    const auto cut = stereo.substr (0, stereo.size() - 100);

    const struct
    {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        { "found by fuzzing", foundByFuzzing, "cannot read /in.flac: not a WAV, AIFF or FLAC file, or damaged (" },
        { "mono frames behind a stereo header", monoFramesInStereo, "(a frame of 1 channel in a stream of 2 channels)" },
        { "cut short", cut, "(libFLAC: " },
        { "a stereo file", stereo, nullptr },
        { "a mono file", mono, nullptr },
    };
    for (const auto& c : cases)
    {
        ASSERT_GT (c.bytes.size(), 100u) << c.what;
        std::unique_ptr<juce::AudioFormatReader> reader;
        const auto error = farsound::render::openInputData (juce::File ("/in.flac"), juce::MemoryBlock (c.bytes.data(), c.bytes.size()),
                                                            reader);
        if (c.error != nullptr)
            EXPECT_TRUE (error.contains (c.error)) << c.what << ": " << error;
        else
        {
            ASSERT_TRUE (error.isEmpty()) << c.what << ": " << error;
            EXPECT_EQ (reader->lengthInSamples, 3000) << c.what;
        }
    }
}

// Arguments reach the parser as main receives them. One that is not UTF-8 text (a file name in
// another encoding, stray bytes) is a usage error naming it; decoded as it was, such an argument
// was read past its end when a unit was parsed from it.
TEST (RendererCommandLine, AnArgumentThatIsNotUtf8IsAUsageError)
{
    using farsound::render::parseCommandLine;
    const struct
    {
        std::vector<const char*> argv;
        const char* error;
    } cases[] = {
        { { "farsound-render", "in.wav", "out.flac", "--distance", "3\xff\xff\xff\xff\xff\xff",
            "--hu\xff\xff\xff"
            "00m",
            "--temperature", "20C", "--humidity", "70" },
          "argument 4 is not UTF-8 text" },
        { { "farsound-render", "caf\xe9.wav", "out.wav" }, "argument 1 is not UTF-8 text" },
        { { "farsound-render", "in.wav", "out.wav", "--gain", "-3\xc3" }, "argument 4 is not UTF-8 text" },
        { { "farsound-render", "in.wav", "out.wav", "--preset", "\xed\xa0\x80" }, "argument 4 is not UTF-8 text" },
        { { "farsound-render", "caf\xc3\xa9.wav", "out.wav", "--distance", "1km" }, nullptr },
        { { "farsound-render", "--help" }, nullptr },
    };
    const juce::File cwd ("/tmp");
    for (const auto& c : cases)
    {
        const auto parsed = parseCommandLine ((int) c.argv.size(), c.argv.data(), cwd);
        if (c.error != nullptr)
        {
            EXPECT_FALSE (parsed.options.has_value()) << c.error;
            EXPECT_EQ (parsed.error, c.error);
        }
        else
        {
            ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
            EXPECT_EQ (parsed.options->inputs.size(), c.argv.size() > 2 ? 1 : 0);
        }
    }
    const char* const utf8[] = { "farsound-render", "caf\xc3\xa9.wav", "out.wav" };
    EXPECT_EQ (parseCommandLine (3, utf8, cwd).options->inputs[0], juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9.wav")));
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

    const struct
    {
        std::vector<juce::File> present;
        juce::File expected;
    } cases[] = {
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

namespace
{
// The file cut after `kept` seconds of its audio, as a recording that stopped short.
juce::File cutShort (const juce::File& whole, double seconds, double kept, int bytesPerFrame, const char* name)
{
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    const auto header = data.getSize() - (size_t) (seconds * 48000.0) * (size_t) bytesPerFrame;
    const auto cut = whole.getSiblingFile (name);
    cut.replaceWithData (data.getData(), header + (size_t) (kept * 48000.0) * (size_t) bytesPerFrame);
    return cut;
}
} // namespace

// A file that holds less audio than its header promises renders what it holds and says so, a
// warning, not a failure (it rendered the promised length, the rest silence). A stream saved to
// a file says its length is unknown: it is as long as it is.
TEST_F (RendererTest, CutShortInputsRenderWhatTheyHold)
{
    const auto wav = cutShort (writeSine ("whole.wav", 2, 48000.0, 16, 5.0), 5.0, 1.04, 4, "cut.wav");
    juce::File aiff;
    {
        aiff = dir.getChildFile ("whole.aiff");
        juce::AiffAudioFormat format;
        auto writer = farsound::createAudioWriter (format, aiff.createOutputStream(), 48000.0, 2, 16);
        juce::AudioBuffer<float> b (2, 5 * 48000);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    aiff = cutShort (aiff, 5.0, 1.04, 4, "cut.aiff");
    juce::MemoryBlock saved;
    writeSine ("saved.wav", 2, 48000.0, 16, 2.0).loadFileAsData (saved);
    for (size_t at = 12; at + 8 <= saved.getSize(); at += 8 + juce::ByteOrder::littleEndianInt ((char*) saved.getData() + at + 4))
        if (std::memcmp ((char*) saved.getData() + at, "data", 4) == 0)
        {
            std::memset ((char*) saved.getData() + at + 4, 0xff, 4);
            break;
        }
    // Read in process: taken at its word, the header would promise six hours.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String warning;
    ASSERT_TRUE (farsound::render::openInputData (juce::File ("/saved.wav"), saved, reader, &warning).isEmpty());
    EXPECT_EQ (reader->lengthInSamples, 96000);
    EXPECT_TRUE (warning.isEmpty()) << warning;

    // sox writes a stream's unknown length as 0x7FFFF000 rounded down to whole frames:
    // 0x7FFFEFFF for 24-bit mono, 0x7FFFEFFC for 24-bit stereo.
    const auto soxStream = [this] (const char* name, int channels, juce::uint32 declared) {
        juce::MemoryBlock data;
        writeSine (name, channels, 48000.0, 24, 1.0).loadFileAsData (data);
        auto* bytes = static_cast<char*> (data.getData());
        for (size_t at = 12; at + 8 <= data.getSize(); at += 8 + juce::ByteOrder::littleEndianInt (bytes + at + 4))
            if (std::memcmp (bytes + at, "data", 4) == 0)
            {
                const auto size = littleEndian (declared);
                std::memcpy (bytes + at + 4, size.data(), 4);
                break;
            }
        const auto file = dir.getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file.getFullPathName();
    };
    const auto soxMono = soxStream ("soxmono.wav", 1, 0x7fffefff), soxStereo = soxStream ("soxstereo.wav", 2, 0x7fffeffc);

    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    const auto promise = [] (const juce::File& f) {
        return f.getFullPathName() + " is cut short: its header promises 5.00 s, it holds 1.04 s";
    };
    const struct
    {
        juce::String what, command, warning;
        juce::int64 frames;
    } cases[] = {
        { "a cut WAV", "\"$R\" '" + wav.getFullPathName() + "' '" + out + "'", promise (wav), 49920 },
        { "a cut AIFF", "\"$R\" '" + aiff.getFullPathName() + "' '" + out + "'", promise (aiff), 49920 },
        { "a cut WAV in a batch",
          "\"$R\" '" + wav.getFullPathName() + "' '" + aiff.getFullPathName() + "' --out-dir '"
              + dir.getChildFile ("batch").getFullPathName() + "' --overwrite",
          "rendered 2 of 2 files", -1 },
        { "a cut WAV on standard input", "\"$R\" - '" + out + "' < '" + wav.getFullPathName() + "'",
          "standard input is cut short: its header promises 5.00 s, it holds 1.04 s", 49920 },
        { "the same, stored first for a moving source", "\"$R\" - '" + out + "' --path 10m,20m < '" + wav.getFullPathName() + "'",
          "standard input is cut short: its header promises 5.00 s, it holds 1.04 s", 49920 },
        { "sox's 24-bit mono stream, piped", "\"$R\" - '" + out + "' < '" + soxMono + "'", "", 48000 },
        { "sox's 24-bit stereo stream, piped", "\"$R\" - '" + out + "' < '" + soxStereo + "'", "", 48000 },
        { "the same, stored first", "\"$R\" - '" + out + "' --path 10m,20m < '" + soxStereo + "'", "", 48000 },
        { "the same, saved to a file", "\"$R\" '" + soxStereo + "' '" + out + "'", "", 48000 },
        { "sox itself, piped",
          juce::File ("/usr/bin/sox").existsAsFile() ? "sox -n -b 24 -c 2 -t wav - synth 1 sine 1000 2>/dev/null | \"$R\" - '" + out + "'"
                                                     : "\"$R\" '" + soxStereo + "' '" + out + "'",
          "", 48000 },
    };
    for (const auto& c : cases)
    {
        const auto run = farsound::testing::runPiped (c.command);
        EXPECT_EQ (run.exitCode, 0) << c.what << "\n" << run.output;
        if (c.warning.isEmpty())
            EXPECT_FALSE (run.output.contains ("warning")) << c.what << "\n" << run.output;
        else
            EXPECT_TRUE (run.output.contains (c.warning)) << c.what << "\n" << run.output;
        if (c.frames >= 0)
            EXPECT_EQ (readAll (juce::File (out)).getNumSamples(), c.frames) << c.what;
    }
    const auto batch = farsound::testing::runPiped (cases[2].command);
    EXPECT_TRUE (batch.output.contains ("warning: " + promise (wav))) << batch.output;
    EXPECT_TRUE (batch.output.contains ("2 warnings")) << batch.output;
}

// A Broadcast WAV input keeps its bext chunk and cue markers (with their labels) in a WAV output,
// of any depth, to a file or a stream, at their places in the input's timeline also with travel
// time, and its iXML chunk whole, before or after the audio (a stream's only before); nothing the
// input did not have is added. AIFF and FLAC cannot hold them: said once.
TEST_F (RendererTest, ProductionMetadataIsKeptInWavOutputs)
{
    std::string samples;
    for (int i = 0; i < 16000; ++i)
        samples += littleEndian ((juce::uint32) (i * 37 % 20000)).substr (0, 2);
    std::string bext (602, '\0');
    bext.replace (0, 17, "Take 12, the pier");
    bext.replace (256, 8, "Farsound");
    bext.replace (338, 4, littleEndian (172800000)); // the time reference, in samples since midnight
    bext += "A=PCM,F=8000,W=16,M=mono\r\n";
    const auto cue = [] (juce::uint32 id, juce::uint32 at) {
        return littleEndian (id) + littleEndian (0) + "data" + littleEndian (0) + littleEndian (0) + littleEndian (at);
    };
    const auto label = [] (juce::uint32 id, const std::string& text) { return wavChunk ("labl", littleEndian (id) + text + '\0'); };
    // A recorder's iXML, which JUCE reads only the ASWG part of; odd in length, so padded.
    const std::string ixml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML><IXML_VERSION>2.10</IXML_VERSION>"
                             "<PROJECT>Harbour</PROJECT><SCENE>12A</SCENE><TAKE>3</TAKE></BWFXML>";
    ASSERT_EQ (ixml.size() % 2, 1u);
    const auto bwf = dir.getChildFile ("take.wav");
    const auto bytes = wavFile (wavChunk ("bext", bext) + wavChunk ("cue ", littleEndian (2) + cue (1, 800) + cue (2, 12000))
                                + wavChunk ("LIST", "adtl" + label (1, "door") + label (2, "steps")) + wavChunk ("iXML", ixml)
                                + wavChunk ("data", samples));
    ASSERT_TRUE (bwf.replaceWithData (bytes.data(), bytes.size()));
    // The iXML after the audio, as recorders that write it at the end put it.
    const auto after = wavFile (wavChunk ("data", samples) + wavChunk ("iXML", ixml));
    ASSERT_TRUE (dir.getChildFile ("after.wav").replaceWithData (after.data(), after.size()));
    // The output's iXML chunk, whole, or nothing.
    const auto ixmlOf = [] (const juce::File& file) {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto* b = static_cast<const char*> (data.getData());
        for (size_t at = 12; at + 8 <= data.getSize();)
        {
            const auto size = (size_t) juce::ByteOrder::littleEndianInt (b + at + 4);
            if (std::memcmp (b + at, "iXML", 4) == 0)
                return std::string (b + at + 8, juce::jmin (size, data.getSize() - at - 8));
            if (std::memcmp (b + at, "data", 4) == 0 && size == 0xffffffffu)
                break;
            at += 8 + size + (size & 1);
        }
        return std::string();
    };

    const auto out = [this] (const char* name) { return "'" + dir.getChildFile (name).getFullPathName() + "'"; };
    const struct
    {
        const char* name;
        juce::String command;
    } wavOutputs[] = {
        { "float.wav", "\"$R\" " + out ("take.wav") + " " + out ("float.wav") },
        { "int.wav", "\"$R\" " + out ("take.wav") + " " + out ("int.wav") + " --bits 24" },
        { "late.wav", "\"$R\" " + out ("take.wav") + " " + out ("late.wav") + " --travel-time --distance 3km" },
        { "stream.wav", "\"$R\" - - < " + out ("take.wav") + " > " + out ("stream.wav") },
        { "kept.wav", "\"$R\" " + out ("after.wav") + " " + out ("kept.wav") },
        { "stored.wav", "\"$R\" - " + out ("stored.wav") + " --path 10m,20m < " + out ("after.wav") },
    };
    for (const auto& o : wavOutputs)
    {
        const auto run = farsound::testing::runPiped (o.command + " --quiet");
        ASSERT_EQ (run.exitCode, 0) << o.name << "\n" << run.output;
        EXPECT_EQ (ixmlOf (dir.getChildFile (o.name)), ixml) << o.name;
        if (juce::String (o.name) == "kept.wav" || juce::String (o.name) == "stored.wav")
            continue; // from after.wav: no bext chunk nor cue markers
        std::unique_ptr<juce::AudioFormatReader> reader;
        ASSERT_TRUE (farsound::render::openInput (dir.getChildFile (o.name), nullptr, false, reader).isEmpty()) << o.name;
        const auto& m = reader->metadataValues;
        EXPECT_EQ (m[juce::WavAudioFormat::bwavDescription], "Take 12, the pier") << o.name;
        EXPECT_EQ (m[juce::WavAudioFormat::bwavOriginator], "Farsound") << o.name;
        EXPECT_EQ (m[juce::WavAudioFormat::bwavTimeReference], "172800000") << o.name;
        EXPECT_EQ (m[juce::WavAudioFormat::bwavCodingHistory], "A=PCM,F=8000,W=16,M=mono\r\n") << o.name;
        EXPECT_EQ (m["NumCuePoints"], "2") << o.name;
        EXPECT_EQ (m["Cue0Offset"], "800") << o.name;
        EXPECT_EQ (m["Cue1Offset"], "12000") << o.name;
        EXPECT_EQ (m["CueLabel1Text"], "steps") << o.name;
        EXPECT_FALSE (m.containsKey ("NumSampleLoops")) << o.name; // no sampler chunk made up
    }

    const auto flac = runRenderer ({ bwf.getFullPathName(), dir.getChildFile ("take.flac").getFullPathName(), "--quiet" });
    EXPECT_EQ (flac.exitCode, 0) << flac.output;
    EXPECT_TRUE (flac.output.contains (dir.getChildFile ("take.flac").getFullPathName()
                                       + " cannot hold the bext chunk, 2 cue markers and the iXML chunk of "))
        << flac.output;
    const auto batch = runRenderer ({ bwf.getFullPathName(), "--out-dir", dir.getChildFile ("far").getFullPathName(), "--distances",
                                      "30m,3km", "--format", "flac", "--quiet" });
    EXPECT_EQ (batch.exitCode, 0) << batch.output;
    EXPECT_EQ (batch.output.indexOf ("note:"), batch.output.lastIndexOf ("note:")) << batch.output;
    EXPECT_TRUE (batch.output.contains ("2 AIFF or FLAC outputs cannot hold")) << batch.output;
}
