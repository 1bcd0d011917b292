#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"

using namespace testing_support;
using namespace farsound::palette;

namespace
{
// Rows of the response curve in one pixel column of the graph.
std::vector<int> curveRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 120; y <= 300; ++y)
        if (isCurveCyan (image.getPixelAt (x, y)))
            rows.push_back (y);
    return rows;
}

// Rows of the realised response's sand-coloured line in one pixel column of the graph.
std::vector<int> realisedRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 120; y <= 300; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        if (c.getRed() > 90 && c.getRed() > c.getBlue() + 20)
            rows.push_back (y);
    }
    return rows;
}

int graphX (float hz) { return juce::roundToInt (44.0f + 782.0f * std::log (hz / 20.0f) / 6.9077554f); }
} // namespace

TEST (EditorPixels, SurfacesHaveTheirColours)
{
    FarsoundAudioProcessor p;
    FarsoundAudioProcessorEditor editor (p);
    ASSERT_EQ (editor.getWidth(), 980);
    ASSERT_EQ (editor.getHeight(), 640);
    const auto image = snapshot (editor);

    const struct
    {
        int x, y;
        juce::Colour expected;
        const char* what;
    } points[] = {
        { 5, 5, paper, "window paper" },
        { 975, 635, paper, "window paper, bottom right" },
        { 30, 330, over (paper, paperDeep.withAlpha (0.72f)), "distance column" },
        { 445, 610, over (paper, paperDeep.withAlpha (0.72f)), "environment column" },
        { 950, 330, over (paper, paperDeep.withAlpha (0.72f)), "gain column" },
        { 30, 200, graphBg, "header panel" },
        { 290, 150, graphBackground, "graph background" },
        { 870, 40, graphBg, "header above the meter box" },
    };
    for (const auto& pt : points)
        EXPECT_TRUE (colourNear (image.getPixelAt (pt.x, pt.y), pt.expected)) << pt.what;
}

TEST (EditorPixels, MeterSegmentsFollowTheDisplayLevel)
{
    // Segment i of the left meter is the 21 x 3 rectangle at (866, 165 - 6i).
    auto segment = [] (const juce::Image& image, int i, bool right = false) { return image.getPixelAt (right ? 905 : 876, 166 - 6 * i); };
    const auto unlit = over (meterBox, paper.withAlpha (0.08f));
    auto lit = [] (int i) { return over (meterBox, cyan.withAlpha ((float) i * 0.55f / 18.0f + 0.34f)); };

    const struct
    {
        float level;
        int litSegments;
    } cases[] = { { 0.0f, 0 }, { 0.5f, 15 }, { 1.0f, 18 } };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        p.leftPeak = c.level;
        p.rightPeak = c.level;
        FarsoundAudioProcessorEditor editor (p);
        editor.timerCallback();
        const auto image = snapshot (editor);
        for (int i = 0; i < 18; ++i)
            for (bool right : { false, true })
                EXPECT_TRUE (colourNear (segment (image, i, right), i < c.litSegments ? lit (i) : unlit, 3))
                    << "level " << c.level << " segment " << i << (right ? " right" : " left");
    }
}

TEST (EditorPixels, MonoLeavesTheRightMeterDark)
{
    FarsoundAudioProcessor p;
    ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    p.prepareToPlay (48000.0, 256);
    auto block = constantBuffer (1, 256, 0.9f);
    process (p, block);

    FarsoundAudioProcessorEditor editor (p);
    editor.timerCallback();
    const auto image = snapshot (editor);
    EXPECT_GT (editor.getDisplayPeakLeft(), 0.5f);
    EXPECT_EQ (editor.getDisplayPeakRight(), 0.0f);
    EXPECT_TRUE (colourNear (image.getPixelAt (876, 166), over (meterBox, cyan.withAlpha (0.34f)), 3));
    for (int i = 0; i < 18; ++i)
        EXPECT_TRUE (colourNear (image.getPixelAt (905, 166 - 6 * i), over (meterBox, paper.withAlpha (0.08f)), 3)) << i;
}

TEST (EditorPixels, ResponseCurveAtTheDefaults)
{
    FarsoundAudioProcessor p;
    FarsoundAudioProcessorEditor editor (p);
    const auto image = snapshot (editor);

    // Near the 0 dB line (y = 126) at 20 Hz.
    const auto atLeft = curveRows (image, 45);
    ASSERT_FALSE (atLeft.empty());
    EXPECT_LE (atLeft.front(), 127);

    // About -10 dB near 5 kHz: y = 126 + 170 * 10 / 30.
    const auto at5k = curveRows (image, graphX (5000.0f));
    ASSERT_FALSE (at5k.empty());
    EXPECT_NEAR ((at5k.front() + at5k.back()) / 2.0, 126.0 + 170.0 / 3.0, 6.0);

    // On the -30 dB line (y = 296) from about 9.2 kHz on.
    for (float hz : { 9500.0f, 12000.0f, 16000.0f, 19500.0f })
    {
        const auto rows = curveRows (image, graphX (hz));
        ASSERT_FALSE (rows.empty()) << hz;
        EXPECT_GE (rows.front(), 293) << hz;
    }
    const auto before = curveRows (image, graphX (8000.0f));
    ASSERT_FALSE (before.empty());
    EXPECT_LT (before.front(), 290);
}

TEST (EditorPixels, FullyDryGivesAFlatCurve)
{
    FarsoundAudioProcessor p;
    setParam (p, "dryWet", 0.0f);
    FarsoundAudioProcessorEditor editor (p);
    const auto image = snapshot (editor);
    for (float hz : { 25.0f, 1000.0f, 9200.0f, 19000.0f })
    {
        const auto rows = curveRows (image, graphX (hz));
        ASSERT_FALSE (rows.empty()) << hz;
        EXPECT_LE (rows.back(), 128) << hz;
    }
}

TEST (EditorPixels, RealisedResponseBesideTheTarget)
{
    // At the defaults Classic cuts about 1 dB more than the target near 6 kHz (6 px at 170 px
    // per 30 dB); Precise lies on the target, so its line hides under the curve.
    const int x = graphX (6000.0f);
    for (const bool precise : { false, true })
    {
        FarsoundAudioProcessor p;
        setParam (p, "design", precise ? 1.0f : 0.0f);
        FarsoundAudioProcessorEditor editor (p);
        const auto image = snapshot (editor);
        const auto target = curveRows (image, x);
        const auto realised = realisedRows (image, x);
        ASSERT_FALSE (target.empty());
        if (precise)
        {
            for (int row : realised)
                EXPECT_LE (std::min (std::abs (row - target.front()), std::abs (row - target.back())), 2) << row;
        }
        else
        {
            ASSERT_FALSE (realised.empty());
            EXPECT_GE (realised.front(), target.back() + 3);
        }
    }
}

TEST (EditorPixels, TheTravelChoiceIsLitLikeTheDesignsAndItsTimeIsAReadout)
{
    FarsoundAudioProcessor p;
    setParam (p, "distance", distanceForMetres (343.2));
    FarsoundAudioProcessorEditor editor (p);
    const auto layout = farsound::EditorLayout::forSize (980, 640);
    auto inside = [] (juce::Rectangle<int> button) { return button.getPosition().translated (4, 3); }; // clear of the text
    auto colourAt = [] (const juce::Image& image, juce::Point<int> at) { return image.getPixelAt (at.x, at.y); };
    // The readout under the others at the header's right: the sixth value.
    const auto header = layout.frame.header();
    const juce::Rectangle<int> readout (header.getRight() - 114, header.getY() + 284, 96, 14);

    const auto offImage = snapshot (editor);
    const auto lit = colourAt (offImage, inside (layout.classicButton));
    const auto unlit = colourAt (offImage, inside (layout.preciseButton));
    EXPECT_TRUE (colourNear (colourAt (offImage, inside (layout.travelButtons[0])), lit));
    EXPECT_TRUE (colourNear (colourAt (offImage, inside (layout.travelButtons[1])), unlit));

    setParam (p, "travel", 0.5f); // Doppler
    editor.timerCallback();
    const auto dopplerImage = snapshot (editor);
    EXPECT_TRUE (colourNear (colourAt (dopplerImage, inside (layout.travelButtons[0])), unlit));
    EXPECT_TRUE (colourNear (colourAt (dopplerImage, inside (layout.travelButtons[1])), lit));

    // "Off" becomes "1.00 s": the readout's text changes.
    auto brightPixels = [&] (const juce::Image& image) {
        std::vector<juce::Point<int>> bright;
        for (int y = readout.getY(); y < readout.getBottom(); ++y)
            for (int x = readout.getX(); x < readout.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                    bright.push_back ({ x, y });
        return bright;
    };
    EXPECT_FALSE (brightPixels (offImage).empty());
    EXPECT_FALSE (brightPixels (dopplerImage).empty());
    EXPECT_NE (brightPixels (offImage), brightPixels (dopplerImage));
}
