// What farsound-render says it does: --dry-run and --verbose against the model's own figures,
// and --version.

#include "AudioWriter.h"
#include "RendererRun.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/Cascade.h"
#include "dsp/ParameterTable.h"
#include "dsp/SpeedOfSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using farsound::testing::runRenderer;

namespace
{
float parsed (farsound::Parameter p, const char* text) { return *farsound::parameterRow (p).parse (text).value; }

juce::String twoDecimals (double value) { return juce::String (value, 2); }

// The model's attenuation at 1, 4 and 10 kHz as the description prints it.
juce::String attenuations (float distance, float temperature, float humidity, float altitude)
{
    const auto terms = farsound::airTermsFromNormalised (temperature, humidity, altitude);
    juce::StringArray figures;
    for (const double hz : { 1000.0, 4000.0, 10000.0 })
    {
        bool saturated = false;
        figures.add (twoDecimals (farsound::targetAttenuationDb (hz, distance, terms, 1.0f, farsound::designCapDb, saturated))
                     + (saturated ? " (capped)" : ""));
    }
    return figures.joinIntoString (" / ") + " dB";
}

class RendererDescriptionTest : public farsound::testing::ScratchFolderTest
{
protected:
    juce::File input;

    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        input = dir.getChildFile ("in.wav");
        juce::WavAudioFormat wav;
        auto writer = farsound::createAudioWriter (wav, input.createOutputStream(), 48000.0, 1, 24);
        juce::AudioBuffer<float> second (1, 48000);
        second.clear();
        writer->writeFromAudioSampleBuffer (second, 0, 48000);
    }
};
} // namespace

// A dry run reads the input and renders nothing: the settings in both unit systems, the air's
// attenuation from the absorption model (pressure at the altitude included) and, with travel
// time, the speed of sound, the delay and the Doppler factors c / (c + v) of the path's segments.
TEST_F (RendererDescriptionTest, DryRunPrintsTheSettingsAndTheModelsFiguresAndRendersNothing)
{
    using farsound::Parameter;
    const auto output = dir.getChildFile ("out.flac").getFullPathName();
    const auto still = runRenderer ({ input.getFullPathName(),
                                      output,
                                      "--dry-run",
                                      "--distance",
                                      "1km",
                                      "--temperature",
                                      "0C",
                                      "--humidity",
                                      "10",
                                      "--altitude",
                                      "2500m",
                                      "--distance-att",
                                      "6",
                                      "--gain",
                                      "-3",
                                      "--travel-time",
                                      "--ground",
                                      "snow",
                                      "--source-height",
                                      "3m",
                                      "--listener-height",
                                      "0.03km" });
    ASSERT_EQ (still.exitCode, 0) << still.output;
    const float distance = parsed (Parameter::distance, "1km"), temperature = parsed (Parameter::temperature, "0C");
    const float humidity = parsed (Parameter::humidity, "10"), altitude = parsed (Parameter::altitude, "2500m");
    const double c = farsound::speedOfSoundFromNormalised (temperature, humidity, altitude);
    for (const auto& expected : juce::StringArray {
             "input:              1.00 s, 48000 Hz, mono, 24-bit WAV", "output:             24-bit FLAC",
             "distance:           1000.0 m / 3280.8 ft", "temperature:        0.0 C / 32.0 F", "humidity:           10.0 %",
             // log2 (1000) doublings of 6 dB
             "level drop:         6.0 dB per doubling of distance: 59.8 dB", "gain:               -3.0 dB", "design:             Classic",
             "altitude:           2500.0 m / 8202.1 ft", "ground:             Snow", "source height:      3.0 m / 9.8 ft",
             "listener height:    30.0 m / 98.4 ft", "air at 1/4/10 kHz:  " + attenuations (distance, temperature, humidity, altitude),
             "speed of sound:     " + twoDecimals (c) + " m/s",
             "delay:              " + juce::String (farsound::scales::metresForNormalisedDistance (distance) / c, 3) + " s",
             "doppler:            none (the source stays)" })
        EXPECT_TRUE (still.output.contains (expected)) << expected << "\n" << still.output;
    // The README's table of the same air at 2500 m.
    EXPECT_TRUE (still.output.contains ("15.50 / 22.83 / 40.71 dB")) << still.output;
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 1); // the input alone

    // 100 m to 80 m and back over one second: 40 m/s towards the listener, then away.
    const auto moving = runRenderer ({ input.getFullPathName(), output, "--dry-run", "--path", "100m,80m,100m", "--travel-time" });
    ASSERT_EQ (moving.exitCode, 0) << moving.output;
    const double c20 = farsound::speedOfSoundFromNormalised (farsound::defaultOf (farsound::Parameter::temperature),
                                                             farsound::defaultOf (farsound::Parameter::humidity), 0.0f);
    const double speed = 20.0 / (47999.0 / 2.0 / 48000.0);
    for (const auto& expected : juce::StringArray {
             "path:               100.0 m, 80.0 m, 100.0 m / 328.1 ft, 262.5 ft, 328.1 ft",
             "air at 1/4/10 kHz:  "
                 + attenuations (parsed (Parameter::distance, "80m"), farsound::defaultOf (farsound::Parameter::temperature),
                                 farsound::defaultOf (farsound::Parameter::humidity), 0.0f)
                 + " at 80.0 m",
             "delay:              " + juce::String (80.0 / c20, 3) + " to " + juce::String (100.0 / c20, 3) + " s",
             "doppler:            x" + juce::String (c20 / (c20 + speed), 4) + " to x" + juce::String (c20 / (c20 - speed), 4) })
        EXPECT_TRUE (moving.output.contains (expected)) << expected << "\n" << moving.output;

    // A pass-by at 25 m/s, 15 m away at the middle of the second: 19.5 m at its ends.
    const auto passing = runRenderer ({ input.getFullPathName(), output, "--dry-run", "--pass-by", "90km/h,15m", "--travel-time" });
    ASSERT_EQ (passing.exitCode, 0) << passing.output;
    const double ends = std::hypot (15.0, 25.0 * 47999.0 / 2.0 / 48000.0);
    for (const auto& expected :
         juce::StringArray { "path:               passing at 25.0 m/s (90.0 km/h), 15.0 m / 49.2 ft away at the middle of the input",
                             "delay:              " + juce::String (15.0 / c20, 3) + " to " + juce::String (ends / c20, 3) + " s" })
        EXPECT_TRUE (passing.output.contains (expected)) << expected << "\n" << passing.output;

    // Heard closest at 0.75 s: emitted the travel time over 15 m earlier; heard after the input's
    // end, a warning.
    const auto placed = runRenderer ({ input.getFullPathName(), output, "--dry-run", "--pass-by", "90km/h,15m@0.75s", "--travel-time" });
    ASSERT_EQ (placed.exitCode, 0) << placed.output;
    for (const auto& expected : juce::StringArray {
             "path:               passing at 25.0 m/s (90.0 km/h), 15.0 m / 49.2 ft away, heard at 0.750 s",
             "closest point:      heard at 0.750 s (15.0 m / 49.2 ft, emitted at " + juce::String (0.75 - 15.0 / c20, 3) + " s)" })
        EXPECT_TRUE (placed.output.contains (expected)) << expected << "\n" << placed.output;
    const auto late = runRenderer ({ input.getFullPathName(), output, "--dry-run", "--pass-by", "90km/h,15m@2" });
    ASSERT_EQ (late.exitCode, 0) << late.output;
    for (const auto& expected : juce::StringArray { "closest point:      heard at 2.000 s (15.0 m / 49.2 ft, emitted at 2.000 s)",
                                                    "  warning: the pass-by's closest point is heard at 2.000 s, after the end of " })
        EXPECT_TRUE (late.output.contains (expected)) << expected << "\n" << late.output;

    const auto missing = runRenderer ({ dir.getChildFile ("none.wav").getFullPathName(), output, "--dry-run" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.output.contains ("input file not found")) << missing.output;
}

// --verbose prints the same for each file it renders, then its peaks and speed.
TEST_F (RendererDescriptionTest, VerboseDescribesEachRenderedFile)
{
    const auto run = runRenderer ({ input.getFullPathName(), "--out-dir", dir.getChildFile ("out").getFullPathName(), "--distances",
                                    "30m,3km", "--verbose", "--jobs", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const char* expected : { "distance:           30.0 m / 98.4 ft", "distance:           3.0 km / 1.9 mi", "in.wav -> ", "peak in",
                                  "rendered 2 of 2 files" })
        EXPECT_TRUE (run.output.contains (expected)) << expected << "\n" << run.output;
}

TEST (RendererVersion, PrintsTheProjectsVersion)
{
    const auto run = runRenderer ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_EQ (run.output, juce::String ("farsound-render ") + FARSOUND_VERSION + "\n");
}
