// The Classic/Precise choice as the processor plays it: saved states, switching, and sweeps of
// the design inputs on a sine (no jumps beyond the sine's own, no boost).
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace testing_support;

namespace
{
constexpr float classic = 0.0f, precise = 1.0f;

struct SweepResult
{
    double jumpRatio; // largest output step over the input's largest step
    double peakDb;    // output peak over input peak
};

// A 220 Hz sine at 0.5 through the processor in 64-sample blocks while setValues(t) moves
// parameters over t = 0..1 across the whole run.
SweepResult sweep (float design, double rate, double seconds, const std::function<void (FarsoundAudioProcessor&, float)>& setValues)
{
    FarsoundAudioProcessor p;
    setParam (p, "design", design);
    setValues (p, 0.0f);
    p.prepareToPlay (rate, 64);
    CerrCapture quiet; // a Classic distance sweep passes the diagnostic window

    const int total = (int) (seconds * rate);
    const double w = 2.0 * 3.14159265358979323846 * 220.0 / rate;
    double inJump = 0.0, outJump = 0.0, inPeak = 0.0, outPeak = 0.0, lastIn = 0.0, lastOut = 0.0;
    juce::AudioBuffer<float> b (2, 64);
    for (int start = 0; start < total; start += 64)
    {
        setValues (p, (float) start / (float) total);
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (float) (0.5 * std::sin (w * (start + i))));
        const auto in = b;
        process (p, b);
        for (int i = 0; i < 64; ++i)
        {
            const double x = in.getSample (0, i), y = b.getSample (0, i);
            if (start + i > 0)
            {
                inJump = std::max (inJump, std::abs (x - lastIn));
                outJump = std::max (outJump, std::abs (y - lastOut));
            }
            inPeak = std::max (inPeak, std::abs (x));
            outPeak = std::max (outPeak, std::abs (y));
            lastIn = x;
            lastOut = y;
        }
    }
    return { outJump / inJump, 20.0 * std::log10 (outPeak / inPeak) };
}

void distanceSweep (FarsoundAudioProcessor& p, float t)
{
    // 3 m to 2.3 km, even in the stored value
    const float from = distanceForMetres (3.0), to = distanceForMetres (2300.0);
    setParam (p, "distance", from + t * (to - from));
}
void temperatureSweep (FarsoundAudioProcessor& p, float t) { setParam (p, "temperature", t); } // -30 .. 50 C
void humiditySweep (FarsoundAudioProcessor& p, float t) { setParam (p, "humidity", t); }       // 0 .. 100 %

float designOf (FarsoundAudioProcessor& p) { return p.apvts.getRawParameterValue ("design")->load(); }
} // namespace

TEST (DesignChoice, SavedWithTheStateAndOldStatesLoadAsClassic)
{
    FarsoundAudioProcessor a, b;
    setParam (a, "design", precise);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (designOf (b), 1.0f);

    // A project saved before the choice existed holds the six values only; it loads as Classic
    // even into an instance that was set to Precise.
    const juce::String old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound><PARAM id=\"distance\" value=\"0.5\"/>"
                             "<PARAM id=\"gain\" value=\"0.6\"/></Farsound>";
    juce::MemoryBlock oldBlock;
    FarsoundAudioProcessor::copyXmlToBinary (*juce::parseXML (old), oldBlock);
    b.setStateInformation (oldBlock.getData(), (int) oldBlock.getSize());
    EXPECT_EQ (designOf (b), 0.0f);
    EXPECT_EQ (b.apvts.getRawParameterValue ("distance")->load(), 0.5f);
}

TEST (DesignChoice, SwitchingWhilePlayingMakesNoJump)
{
    for (const auto& [from, to] : { std::pair { classic, precise }, std::pair { precise, classic } })
    {
        const auto r = sweep (from, 48000.0, 0.5, [from = from, to = to] (FarsoundAudioProcessor& p, float t) {
            setParam (p, "distance", distanceForMetres (1000.0));
            setParam (p, "design", t < 0.5f ? from : to);
        });
        EXPECT_LE (r.jumpRatio, 1.0) << from << " -> " << to;
    }
}

TEST (DesignChoice, SweepsWithoutJumpsOrBoost)
{
    const struct { const char* name; void (*set) (FarsoundAudioProcessor&, float); } sweeps[] = {
        { "distance", distanceSweep }, { "temperature", temperatureSweep }, { "humidity", humiditySweep },
    };
    for (const auto& s : sweeps)
    {
        for (double rate : { 48000.0, 8000.0 })
        {
            const auto r = sweep (precise, rate, 2.0, s.set);
            EXPECT_LE (r.jumpRatio, 1.2) << "Precise " << s.name << " at " << rate;
            EXPECT_LE (r.peakDb, 0.1) << "Precise " << s.name << " at " << rate;
        }
        // Classic at every rate from 8 kHz: anchors at or above Nyquist no longer steer it.
        for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0 })
            EXPECT_LE (sweep (classic, rate, 2.0, s.set).peakDb, 0.5) << "Classic " << s.name << " at " << rate;
    }
}
