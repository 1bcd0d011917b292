#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"
#include "../dsp/GroundReference.h"

#include <algorithm>

using namespace testing_support;
using namespace farsound::palette;

namespace
{
using Editor = FarsoundAudioProcessorEditor;
const auto layout = farsound::EditorLayout::forSize (Editor::editorWidth, Editor::editorHeight);
const auto graph = layout.graph;

// Rows of the response curve in one pixel column of the graph.
std::vector<int> curveRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = graph.getY() - 6; y <= graph.getBottom() + 4; ++y)
        if (isCurveCyan (image.getPixelAt (x, y)))
            rows.push_back (y);
    return rows;
}

// Rows of the realised response's sand-coloured line in one pixel column of the graph.
std::vector<int> realisedRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = graph.getY() - 6; y <= graph.getBottom() + 4; ++y)
    {
        const auto c = image.getPixelAt (x, y);
        if (c.getRed() > 90 && c.getRed() > c.getBlue() + 20)
            rows.push_back (y);
    }
    return rows;
}

int graphX (float hz) { return juce::roundToInt ((float) graph.getX() + (float) graph.getWidth() * std::log (hz / 20.0f) / 6.9077554f); }
// The row of a level (dB, 0 to -30) in the graph.
double graphY (double level) { return graph.getY() + graph.getHeight() * level / -30.0; }

// Whether a pixel of the dark header carries text (its faintest edges too, with a tolerance of
// 2): other than the panel's colour.
bool isInkOnHeader (juce::Colour c, int tolerance = 48) { return ! colourNear (c, graphBg, tolerance); }

// The rows of an area that hold text on the header.
std::vector<int> inkedRows (const juce::Image& image, juce::Rectangle<int> area, int tolerance = 48)
{
    std::vector<int> rows;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isInkOnHeader (image.getPixelAt (x, y), tolerance))
            {
                rows.push_back (y);
                break;
            }
    return rows;
}
} // namespace

TEST (EditorPixels, SurfacesHaveTheirColours)
{
    FarsoundAudioProcessor p;
    Editor editor (p);
    ASSERT_EQ (editor.getWidth(), 1220);
    ASSERT_EQ (editor.getHeight(), 676);
    const auto image = snapshot (editor);

    const auto& frame = layout.frame;
    const auto column = over (paper, paperDeep.withAlpha (0.72f));
    const struct
    {
        juce::Point<int> at;
        juce::Colour expected;
        const char* what;
    } points[] = {
        { { 5, 5 }, paper, "window paper" },
        { { 1215, 671 }, paper, "window paper, bottom right" },
        { frame.distanceColumn().getPosition() + juce::Point<int> (12, 8), column, "distance column" },
        { frame.environmentColumn().getBottomLeft() + juce::Point<int> (7, -12), column, "environment column" },
        { frame.groundColumn().getTopRight() + juce::Point<int> (-12, 8), column, "ground column" },
        { frame.gainColumn().getTopRight() + juce::Point<int> (-12, 8), column, "gain column" },
        { { 30, 200 }, graphBg, "header panel" },
        { { 290, 150 }, graphBackground, "graph background" },
        { layout.meters.getPosition() + juce::Point<int> (14, -10), graphBg, "header above the meter box" },
    };
    for (const auto& pt : points)
        EXPECT_TRUE (colourNear (image.getPixelAt (pt.at.x, pt.at.y), pt.expected)) << pt.what;
}

TEST (EditorPixels, MeterSegmentsFollowTheDisplayLevel)
{
    // Segment i of the left meter is the 21 x 3 rectangle 10 px in from the meter box's left edge,
    // at y = 165 - 6i; the right meter's 29 px right of it.
    auto segment = [] (const juce::Image& image, int i, bool right = false) {
        return image.getPixelAt (layout.meters.getX() + (right ? 49 : 20), 166 - 6 * i);
    };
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
    EXPECT_TRUE (colourNear (image.getPixelAt (layout.meters.getX() + 20, 166), over (meterBox, cyan.withAlpha (0.34f)), 3));
    for (int i = 0; i < 18; ++i)
        EXPECT_TRUE (colourNear (image.getPixelAt (layout.meters.getX() + 49, 166 - 6 * i), over (meterBox, paper.withAlpha (0.08f)), 3))
            << i;
}

TEST (EditorPixels, ResponseCurveAtTheDefaults)
{
    FarsoundAudioProcessor p;
    FarsoundAudioProcessorEditor editor (p);
    const auto image = snapshot (editor);

    // Near the 0 dB line at 20 Hz.
    const auto atLeft = curveRows (image, graph.getX() + 1);
    ASSERT_FALSE (atLeft.empty());
    EXPECT_LE (atLeft.front(), graph.getY() + 1);

    // About -10 dB near 5 kHz.
    const auto at5k = curveRows (image, graphX (5000.0f));
    ASSERT_FALSE (at5k.empty());
    EXPECT_NEAR ((at5k.front() + at5k.back()) / 2.0, graphY (-10.0), 7.0);

    // On the -30 dB line from about 9.2 kHz on.
    for (float hz : { 9500.0f, 12000.0f, 16000.0f, 19500.0f })
    {
        const auto rows = curveRows (image, graphX (hz));
        ASSERT_FALSE (rows.empty()) << hz;
        EXPECT_GE (rows.front(), graph.getBottom() - 3) << hz;
    }
    const auto before = curveRows (image, graphX (8000.0f));
    ASSERT_FALSE (before.empty());
    EXPECT_LT (before.front(), graph.getBottom() - 6);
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
        EXPECT_LE (rows.back(), graph.getY() + 2) << hz;
    }
}

TEST (EditorPixels, RealisedResponseBesideTheTarget)
{
    // At the defaults Classic cuts about 1 dB more than the target near 6 kHz (7 px at 210 px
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
    auto inside = [] (juce::Rectangle<int> button) { return button.getPosition().translated (4, 3); }; // clear of the text
    auto colourAt = [] (const juce::Image& image, juce::Point<int> at) { return image.getPixelAt (at.x, at.y); };
    // The readout under the others at the header's right: the sixth value.
    const auto readout = layout.readouts[5].valueArea;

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

// The readouts' captions and values, twelve lines of text, each clear of the next by two blank
// rows (the anti-aliased edges counted as text), the last above the panel's edge.
TEST (EditorPixels, TheReadoutsStandApart)
{
    FarsoundAudioProcessor p;
    setParam (p, "travel", 0.5f); // a travel time: the longest value text
    Editor editor (p);
    editor.timerCallback();
    const auto image = snapshot (editor);

    const auto& readouts = layout.readouts;
    const auto column = readouts.front().captionArea.getUnion (readouts.back().valueArea).expanded (0, 3);
    const auto rows = inkedRows (image, column, 2);
    ASSERT_FALSE (rows.empty());
    int lines = 1;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i] > rows[i - 1] + 1)
        {
            ++lines;
            EXPECT_GE (rows[i] - rows[i - 1] - 1, 2) << "above row " << rows[i];
        }
    EXPECT_EQ (lines, 12);
    EXPECT_LE (rows.back(), layout.frame.header().getBottom() - 4);
}

// Where the air takes more than 30 dB the curve runs along the floor; the floor's label lies
// under it, whole and clear of the curve.
TEST (EditorPixels, TheFloorsLabelIsClearOfTheCurve)
{
    FarsoundAudioProcessor p;
    setParam (p, "distance", distanceForMetres (3000.0)); // the floor from about 2 kHz on
    Editor editor (p);
    const auto image = snapshot (editor);
    const auto floor = curveRows (image, graph.getRight() - 20);
    ASSERT_FALSE (floor.empty());
    ASSERT_GE (floor.front(), graph.getBottom() - 3);

    const juce::Rectangle<int> label (graph.getRight() - 44, graph.getBottom() + 2, 42, 14);
    int ink = 0;
    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            EXPECT_FALSE (isCurveCyan (c)) << x << ", " << y;
            ink += isInkOnHeader (c) ? 1 : 0;
        }
    EXPECT_GT (ink, 40);
    // Whole: its text ends clear of the bottom of its box, where the graph's component ends.
    EXPECT_LE (inkedRows (image, label).back(), label.getBottom() - 3);
}

// The realised line shows the ground: 20 m over grass at the default heights, the line lies the
// closed form's excess attenuation (SciPy's evaluation) under the target at the first dip,
// 350 Hz, within 1 dB; without the ground (Precise) it lies on the target.
TEST (EditorPixels, TheRealisedLineShowsTheGround)
{
    const auto& dip = *std::find_if (
        std::begin (groundReference::excessCases), std::end (groundReference::excessCases),
        [] (const auto& e) { return e.ground == (int) farsound::Ground::grass && e.r1 == 20.0 && e.hs == 1.8 && e.hl == 1.5; });
    const auto nearest = (size_t) (std::min_element (
                                       std::begin (groundReference::referenceHz), std::end (groundReference::referenceHz),
                                       [&] (double a, double b) { return std::abs (a - dip.firstDipHz) < std::abs (b - dip.firstDipHz); })
                                   - std::begin (groundReference::referenceHz));
    const double pixelsPerDb = graph.getHeight() / 30.0;
    const int x = graphX ((float) groundReference::referenceHz[nearest]);
    for (const auto ground : { farsound::Ground::off, farsound::Ground::grass })
    {
        FarsoundAudioProcessor p;
        setParam (p, "design", 1.0f);
        setParam (p, "distance", distanceForMetres (20.0));
        setParam (p, "ground", farsound::normalisedChoice (farsound::Parameter::ground, (int) ground));
        Editor editor (p);
        const auto image = snapshot (editor);
        const auto target = curveRows (image, x);
        const auto realised = realisedRows (image, x);
        ASSERT_FALSE (target.empty());
        if (ground == farsound::Ground::off)
        {
            for (int row : realised) // hidden under the target but for its edges
                EXPECT_LE (std::min (std::abs (row - target.front()), std::abs (row - target.back())), 2) << row;
            continue;
        }
        ASSERT_FALSE (realised.empty());
        const double below = 0.5 * (realised.front() + realised.back()) - 0.5 * (target.front() + target.back());
        EXPECT_NEAR (below, -dip.excessDb[nearest] * pixelsPerDb, pixelsPerDb + 2.0);
    }
}
