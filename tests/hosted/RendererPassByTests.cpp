// A pass-by placed on picture: its closest point heard at a time, or at a cue marker of the
// input, against the closed form of the level it gives; the errors of a time or a cue; and the
// window --snapshot paints for a moving source.

#include "AudioWriter.h"
#include "RenderedAudio.h"
#include "RendererRun.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using farsound::testing::readAll;
using farsound::testing::runRenderer;

constexpr double rate = 48000.0;

class RendererPassByTest : public farsound::testing::ScratchFolderTest
{
protected:
    // A steady 500 Hz tone in quadrature, the sine on the left and the cosine on the right:
    // L^2 + R^2 is the squared level at every sample, also while Doppler shifts the pitch.
    juce::File writeTone (const char* name, double seconds, const juce::StringPairArray& metadata = {})
    {
        auto file = dir.getChildFile (name);
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, file.createOutputStream(), rate, 2, 32, metadata);
        juce::AudioBuffer<float> b (2, (int) (seconds * rate));
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * 500.0 * i / rate;
            b.setSample (0, i, (float) (0.25 * std::sin (phase)));
            b.setSample (1, i, (float) (0.25 * std::cos (phase)));
        }
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return file;
    }

    // A WAV whose cue markers are "Door" at 0.2 s, an unnamed one at 0.5 s and "Impact" at 1.3 s.
    juce::File writeToneWithCues (const char* name, double seconds)
    {
        juce::StringPairArray cues;
        const std::pair<const char*, int> markers[] = { { "Door", 9600 }, { "", 24000 }, { "Impact", 62400 } };
        cues.set ("NumCuePoints", "3");
        int labels = 0;
        for (int i = 0; i < 3; ++i)
        {
            cues.set ("Cue" + juce::String (i) + "Identifier", juce::String (i + 1));
            cues.set ("Cue" + juce::String (i) + "Offset", juce::String (markers[i].second));
            if (*markers[i].first == '\0')
                continue;
            cues.set ("CueLabel" + juce::String (labels) + "Identifier", juce::String (i + 1));
            cues.set ("CueLabel" + juce::String (labels) + "Text", markers[i].first);
            ++labels;
        }
        cues.set ("NumCueLabels", juce::String (labels));
        return writeTone (name, seconds, cues);
    }
};

// When the level peaks, in seconds: the vertex of a parabola fitted by least squares to
// 1 / (L^2 + R^2) over 50 ms either side of around. With a level drop of 6 dB per doubling that
// is (very nearly) proportional to the squared distance, D^2 + v^2 (t - t0)^2, whose vertex is t0.
double loudestSeconds (const juce::AudioBuffer<float>& audio, double around)
{
    // Sums of x^k and x^k y for k = 0..4 and 0..2, x in seconds from around.
    double sx[5] {}, sxy[3] {};
    const int from = (int) ((around - 0.05) * rate), to = (int) ((around + 0.05) * rate);
    for (int i = from; i <= to; ++i)
    {
        const double l = audio.getSample (0, i), r = audio.getSample (1, i);
        const double x = i / rate - around, y = 1.0 / (l * l + r * r);
        double power = 1.0;
        for (int k = 0; k < 5; ++k, power *= x)
        {
            sx[k] += power;
            if (k < 3)
                sxy[k] += power * y;
        }
    }
    // The normal equations for y = a x^2 + b x + c, by Cramer's rule.
    auto det = [] (double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21, double m22) {
        return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
    };
    const double whole = det (sx[4], sx[3], sx[2], sx[3], sx[2], sx[1], sx[2], sx[1], sx[0]);
    const double a = det (sxy[2], sx[3], sx[2], sxy[1], sx[2], sx[1], sxy[0], sx[1], sx[0]) / whole;
    const double b = det (sx[4], sxy[2], sx[2], sx[3], sxy[1], sx[1], sx[2], sxy[0], sx[0]) / whole;
    return around - b / (2.0 * a);
}
} // namespace

// The closest point is heard where @T puts it: at the time itself without travel time, and with
// it too (the source is closest the travel time earlier). 2 ms: the distance moves on a grid of
// 64 samples.
TEST_F (RendererPassByTest, TheClosestPointIsHeardAtItsTimeOrCueMarker)
{
    const auto tone = writeTone ("tone.wav", 2.4);
    const auto cued = writeToneWithCues ("cued.wav", 2.4);
    const struct
    {
        const char* name;
        juce::File input;
        juce::StringArray options;
        double heardAt;
    } cases[] = {
        { "a time", tone, { "--pass-by", "25m/s,15m@1.2" }, 1.2 },
        { "a time, with travel time", tone, { "--pass-by", "25m/s,15m@1.2s", "--travel-time" }, 1.2 },
        { "a time in ms, with travel time at -20 C",
          tone,
          { "--pass-by", "40m/s,8m@900ms", "--travel-time", "--temperature", "-20C" },
          0.9 },
        { "a cue marker", cued, { "--pass-by", "90km/h,15m@cue:Impact" }, 1.3 },
        { "a cue marker, with travel time", cued, { "--pass-by", "90km/h,15m@cue:Impact", "--travel-time" }, 1.3 },
    };
    for (const auto& c : cases)
    {
        const auto output = dir.getChildFile ("out.wav");
        juce::StringArray args { c.input.getFullPathName(), output.getFullPathName(), "--distance-att", "6", "--dry-wet", "0", "--quiet" };
        args.addArray (c.options);
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << c.name << "\n" << run.output;
        const auto heard = loudestSeconds (readAll (output), c.heardAt);
        EXPECT_NEAR (heard, c.heardAt, 0.002) << c.name << ": heard closest at " << heard << " s";
    }
}

TEST_F (RendererPassByTest, TimesAndCueMarkersThatDoNotPlaceAPassByAreRefused)
{
    const auto plain = writeTone ("plain.wav", 1.0);
    const auto cued = writeToneWithCues ("cued.wav", 2.4);
    const auto aiff = dir.getChildFile ("cued.aiff");
    ASSERT_EQ (runRenderer ({ cued.getFullPathName(), aiff.getFullPathName(), "--quiet" }).exitCode, 0);
    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    const struct
    {
        juce::StringArray args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { plain.getFullPathName(), out, "--pass-by", "25m/s,15m@soon" },
          2,
          "the time after @ on --pass-by must be in seconds or a cue marker's name, e.g. 25m/s,15m@12.5s or 25m/s,15m@cue:Impact "
          "(see --help)" },
        { { plain.getFullPathName(), out, "--pass-by", "25m/s,15m@cue:" }, 2, "the time after @ on --pass-by" },
        { { plain.getFullPathName(), out, "--pass-by", "25m/s,15m@1h" }, 2, "the time after @ on --pass-by" },
        { { plain.getFullPathName(), out, "--pass-by", "25m/s,15m@inf" }, 2, "the time after @ on --pass-by" },
        { { plain.getFullPathName(), out, "--pass-by", "25m/s@1s" }, 2, "--pass-by needs a speed and the closest distance" },
        { { "-", out, "--pass-by", "25m/s,15m@cue:Impact" }, 2, "--pass-by at a cue marker needs an input file, not standard input (-)" },
        { { plain.getFullPathName(), out, "--pass-by", "25m/s,15m@cue:Impact" },
          1,
          "plain.wav has no cue markers (--pass-by at cue:Impact)" },
        { { cued.getFullPathName(), out, "--pass-by", "25m/s,15m@cue:impact" },
          1,
          "cued.wav has no cue marker named \"impact\"; its cue markers: \"Door\" at 0.200 s, (unnamed) at 0.500 s, \"Impact\" at "
          "1.300 s" },
        { { aiff.getFullPathName(), out, "--pass-by", "25m/s,15m@cue:Impact" },
          1,
          "--pass-by at cue:Impact needs a WAV input with cue markers; " },
        { { cued.getFullPathName(), out, "--pass-by", "25m/s,15m@cue:Impact", "--dry-run" }, 0, "heard at cue \"Impact\"" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.message << "\n" << run.output;
        EXPECT_FALSE (juce::File (out).exists()) << c.args.joinIntoString (" ");
    }

    // A closest point before the start or after the end is part of a pass-by: rendered, with a warning.
    const struct
    {
        const char* at;
        const char* message;
    } partial[] = {
        { "@-0.5s", "warning: the pass-by's closest point is heard at -0.500 s, before the start of " },
        { "@3", "warning: the pass-by's closest point is heard at 3.000 s, after the end of " },
    };
    for (const auto& p : partial)
    {
        const auto run = runRenderer ({ plain.getFullPathName(), out, "--pass-by", juce::String ("25m/s,15m") + p.at, "--quiet" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (p.message)) << p.message << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("the output holds part of the pass-by")) << run.output;
    }
}

// The window --snapshot paints shows a moving source where it starts: the same picture as a
// source that stays at that distance (and not the default distance's).
TEST_F (RendererPassByTest, TheSnapshotShowsWhereAMovingSourceStarts)
{
    const auto silence = dir.getChildFile ("silence.wav");
    {
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, silence.createOutputStream(), rate, 1, 24);
        juce::AudioBuffer<float> b (1, 48000);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }
    auto snapshot = [&] (const juce::StringArray& options) {
        const auto picture = dir.getChildFile ("window.png");
        juce::StringArray args { silence.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(), "--quiet", "--snapshot",
                                 picture.getFullPathName() };
        args.addArray (options);
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (picture);
    };
    auto samePicture = [] (const juce::Image& a, const juce::Image& b) {
        if (a.getBounds() != b.getBounds() || a.isNull())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    const auto byDefault = snapshot ({});
    // 25 m/s past 15 m, closest at the middle of the second: sqrt(15^2 + (25 * 23999.5 / 48000)^2) at the start.
    const auto passByStart = juce::String (std::hypot (15.0, 25.0 * 23999.5 / 48000.0), 6) + "m";
    const struct
    {
        juce::StringArray moving;
        juce::String start;
    } cases[] = {
        { { "--pass-by", "90km/h,15m" }, passByStart },
        { { "--path", "0s:60m,1s:30m" }, "60m" },
        { { "--distance", "40m", "--distance-to", "200m" }, "40m" },
    };
    for (const auto& c : cases)
    {
        const auto moving = snapshot (c.moving);
        EXPECT_TRUE (samePicture (moving, snapshot ({ "--distance", c.start }))) << c.moving.joinIntoString (" ");
        EXPECT_FALSE (samePicture (moving, byDefault)) << c.moving.joinIntoString (" ");
    }
}
