/*
 * Tests the Classic design: designClassicCascade builds an anchor list from the target attenuation
 * and inserts extra anchors where the target is steep. It corrects the step gains between adjacent
 * anchors, and placeShelfSections turns each step into high-shelf sections cornered at the
 * geometric mean of its two anchors. realisedAttenuationDb evaluates those sections at the
 * anchors. The tests cover anchor refinement, splitting and capping of sections, limits on corner
 * frequencies set by the rate, identity results, repeatability and the diagnostic table written to
 * a stream.
 */
#include "dsp/ParameterScales.h"
#include "dsp/ParameterTable.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/ClassicDesign.h"
#include "dsp/ShelfFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>

using namespace farsound;

namespace
{
// Only four inputs are given here; altitude is left to DesignInputs' own initialiser.
const DesignInputs defaultInputs { defaultOf (Parameter::distance), defaultOf (Parameter::temperature), defaultOf (Parameter::humidity),
                                   defaultOf (Parameter::dryWet) };

// Only frequencies are set, because placement needs no targets.
AnchorList baseAnchors()
{
    AnchorList list;
    for (double f : baseAnchorFrequencies)
        list.frequencyHz[(size_t) list.count++] = f;
    return list;
}

// Bytewise comparison: any bit difference fails, which is stricter than comparing the fields with
// ==.
bool sameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }

// A section counts as unused when it matches value-initialised coefficients bit for bit.
bool isIdentity (const BiquadCoefficients& c) { return sameCoefficients (c, BiquadCoefficients {}); }
} // namespace

TEST (ClassicDesign, DefaultsAt48kHz)
{
    ClassicDesign d;
    designClassicCascade (defaultInputs, 48000.0, d, nullptr);

    // 16 anchors: the 12 base ones plus the 4 inserted ones checked below.
    ASSERT_EQ (d.anchors.count, 16);
    std::vector<double> inserted;
    // Inserted anchors are found by exact search in baseAnchorFrequencies, which works because the
    // base anchors are kept unchanged.
    for (int k = 0; k < d.anchors.count; ++k)
        if (std::find (baseAnchorFrequencies.begin(), baseAnchorFrequencies.end(), d.anchors.frequencyHz[(size_t) k])
            == baseAnchorFrequencies.end())
            inserted.push_back (d.anchors.frequencyHz[(size_t) k]);

    // These are geometric means of neighbours: sqrt(6000 * 10000) = 7746.0, sqrt(10000 * 12000) =
    // 10954.5, sqrt(12000 * 14000) = 12961.5, and 8801.1 = sqrt(7746 * 10000) comes from a second
    // bisection.
    const double expected[] = { 7746.0, 8801.1, 10954.5, 12961.5 };
    ASSERT_EQ (inserted.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (inserted[i], expected[i], 0.05);

    for (int k = 0; k < d.anchors.count; ++k)
    {
        const double f = d.anchors.frequencyHz[(size_t) k];
        // At the defaults only the 16 and 18 kHz anchors reach the cap, and the anchors must rise
        // strictly.
        EXPECT_EQ (d.anchors.saturated[(size_t) k], f == 16000.0 || f == 18000.0) << f << " Hz";
        if (k > 0)
            EXPECT_GT (f, d.anchors.frequencyHz[(size_t) k - 1]);
    }

    // 14 sections are placed, and every slot after them stays unused.
    EXPECT_EQ (d.sections.count, 14);
    for (int k = d.sections.count; k < maxSections; ++k)
        EXPECT_TRUE (isIdentity (d.sections.sections[(size_t) k]));
}

TEST (ClassicDesign, CorrectedCascadeFollowsTheTarget)
{
    // Four corrections, each moving an anchor by the error of the anchor below it, leave the
    // cascade within about 2 dB of the target at every unsaturated anchor (0.6 dB up to 1.5 kHz).
    ClassicDesign d;
    designClassicCascade (defaultInputs, 48000.0, d, nullptr);
    const auto realised = realisedAttenuationDb (d.anchors, d.gains, 48000.0);
    for (int k = 0; k < d.anchors.count; ++k)
    {
        const double f = d.anchors.frequencyHz[(size_t) k];
        // Saturated anchors are skipped, since their target is capped rather than what the model
        // gives.
        if (! d.anchors.saturated[(size_t) k])
            EXPECT_NEAR (realised[(size_t) k], d.anchors.targetDb[(size_t) k], f <= 1500.0 ? 0.6 : 2.5) << f;
    }
}

TEST (ClassicDesign, ShelfCornersLieBetweenAdjacentAnchors)
{
    // The geometric means of the 12 base anchors in pairs, e.g. sqrt(100 * 200) = 141.42 and
    // sqrt(14000 * 16000) = 14966.63.
    const double corners[] = { 141.42, 282.84, 565.69, 1095.45, 2121.32, 4242.64, 7745.97, 10954.45, 12961.48, 14966.63, 16970.56 };
    const auto anchors = baseAnchors();
    StepGains gains {};
    // -3 dB is below 18 dB, so each of the 11 steps between the 12 anchors gives exactly one
    // section.
    gains.fill (-3.0);

    const auto placed = placeShelfSections (anchors, gains, 48000.0);
    ASSERT_EQ (placed.count, 11);
    for (int j = 0; j < 11; ++j)
    {
        // Only b1 and a1 are compared, with a tolerance, because the listed corners are rounded to
        // two decimals.
        const auto expected = highShelfCoefficients (-3.0, corners[j], 48000.0);
        const auto& s = placed.sections[(size_t) j];
        EXPECT_NEAR (s.b1, expected.b1, 1e-5) << j;
        EXPECT_NEAR (s.a1, expected.a1, 1e-5) << j;
    }
}

TEST (ClassicDesign, StepsAreSplitIntoSectionsOfAtMost18Db)
{
    // A step becomes ceil(|gain| / 18) equal sections, and steps below 0.5 dB are dropped: -54.1 /
    // 18 = 3.006 gives 4 sections of -13.525, and -18.5 gives 2 of -9.25.
    const struct
    {
        double gain;
        int sections;
        double perSection;
    } cases[] = {
        { -18.0, 1, -18.0 }, { 18.0, 1, 18.0 }, { -18.5, 2, -9.25 }, { -54.1, 4, -13.525 },
        { -0.49, 0, 0.0 },   { 0.49, 0, 0.0 },  { -0.5, 1, -0.5 },
    };
    AnchorList anchors;
    anchors.count = 2;
    // A single step from 1000 to 4000 Hz, cornered at sqrt(1000 * 4000) = 2000 Hz.
    anchors.frequencyHz[0] = 1000.0;
    anchors.frequencyHz[1] = 4000.0;

    for (const auto& c : cases)
    {
        StepGains gains {};
        gains[0] = c.gain;
        const auto placed = placeShelfSections (anchors, gains, 48000.0);
        ASSERT_EQ (placed.count, c.sections) << c.gain;
        for (int k = 0; k < c.sections; ++k)
            EXPECT_TRUE (sameCoefficients (placed.sections[(size_t) k], highShelfCoefficients (c.perSection, 2000.0, 48000.0)));
    }
}

TEST (ClassicDesign, PlacementStopsAt32Sections)
{
    AnchorList anchors;
    anchors.count = maxAnchors;
    for (int k = 0; k < maxAnchors; ++k)
        anchors.frequencyHz[(size_t) k] = 100.0 * std::pow (1.2, k);

    StepGains gains {};
    gains.fill (-40.0); // three sections each: 81 wanted
    const auto placed = placeShelfSections (anchors, gains, 48000.0);
    EXPECT_EQ (placed.count, maxSections);
    // Steps 0..9 fill 30 sections, step 10 gets two of its three.
    EXPECT_TRUE (sameCoefficients (
        placed.sections[31], highShelfCoefficients (-40.0 / 3.0, std::sqrt (anchors.frequencyHz[10] * anchors.frequencyHz[11]), 48000.0)));

    // The evaluation sees exactly the installed sections: the response at the anchors is the
    // sum of the 32 placed sections only.
    const auto realised = realisedAttenuationDb (anchors, gains, 48000.0);
    // The top anchor lies far above every placed corner, so it sees nearly the full cut of all 32
    // sections: 32 * 40 / 3 ≈ 426.7 dB.
    EXPECT_NEAR (realised[(size_t) maxAnchors - 1], 32.0 * 40.0 / 3.0, 1.0);
}

TEST (ClassicDesign, CornersAreLimitedByTheSampleRate)
{
    const struct
    {
        double corner, limited, fs;
    } cases[] = {
        { 16000.0, 14400.0, 32000.0 },
        { 14966.63, 14400.0, 32000.0 },
        { 10.0, 20.0, 48000.0 },
        { 25000.0, 21600.0, 48000.0 },
    };
    // Corners are clamped to between 20 Hz and 0.45 fs, e.g. 0.45 * 32000 = 14400 and 0.45 * 48000
    // = 21600.
    for (const auto& c : cases)
        EXPECT_TRUE (sameCoefficients (highShelfCoefficients (-6.0, c.corner, c.fs), highShelfCoefficients (-6.0, c.limited, c.fs)));

    // Below fs/2 the realised response of a design follows the target even when anchors lie
    // above Nyquist (they are evaluated at their own frequencies, not folded).
    for (double fs : { 32000.0, 22050.0 })
    {
        ClassicDesign d;
        designClassicCascade (defaultInputs, fs, d, nullptr);
        const auto realised = realisedAttenuationDb (d.anchors, d.gains, fs);
        for (int k = 0; k < d.anchors.count; ++k)
        {
            // At 22050 Hz several anchors lie above Nyquist, and their realised values must still
            // be finite.
            EXPECT_TRUE (std::isfinite (realised[(size_t) k]));
            if (d.anchors.frequencyHz[(size_t) k] <= 1500.0)
                EXPECT_NEAR (realised[(size_t) k], d.anchors.targetDb[(size_t) k], 0.6) << fs;
        }
    }
}

TEST (ClassicDesign, RefinementBisectsTheLowestSteepIntervalFirst)
{
    // A target that falls by 40 dB at 1 kHz and again at 5 kHz: a wall that bisection can never
    // resolve, so the lower wall takes every anchor until the list is full.
    const auto anchors = buildAnchorList ([] (double f, bool& saturated) {
        saturated = false;
        return f < 1000.0 ? 0.0 : (f < 5000.0 ? 40.0 : 80.0);
    });
    ASSERT_EQ (anchors.count, maxAnchors);
    for (int k = 1; k < anchors.count; ++k)
        EXPECT_GT (anchors.frequencyHz[(size_t) k], anchors.frequencyHz[(size_t) k - 1]);

    int nearLowerWall = 0;
    for (int k = 0; k < anchors.count; ++k)
        if (anchors.frequencyHz[(size_t) k] > 800.0 && anchors.frequencyHz[(size_t) k] < 1500.0)
            ++nearLowerWall;
    // The strict bounds leave out the base anchors 800 and 1500, so this counts only inserted
    // anchors: every one of them lies in the interval around 1 kHz.
    EXPECT_EQ (nearLowerWall, maxAnchors - 12);

    // A gentle target is not refined at all.
    const auto gentle = buildAnchorList ([] (double f, bool& saturated) {
        saturated = false;
        return f / 2000.0;
    });
    // A slope of f / 2000 dB changes by at most 2 dB between base anchors (6000 to 10000 Hz), so
    // no anchor is inserted.
    EXPECT_EQ (gentle.count, 12);
}

TEST (ClassicDesign, RealInputsStayWithinTheBounds)
{
    for (const DesignInputs in : { DesignInputs { 1.0f, 1.0f, 0.2f, 1.0f }, DesignInputs { 0.42f, 0.95f, 0.05f, 1.0f },
                                   DesignInputs { 1.0f, 0.0f, 0.0f, 1.0f }, DesignInputs { 0.7f, 0.5f, 1.0f, 0.9f } })
    {
        ClassicDesign d;
        designClassicCascade (in, 48000.0, d, nullptr);
        EXPECT_GE (d.anchors.count, 12);
        EXPECT_LE (d.anchors.count, maxAnchors);
        EXPECT_LE (d.sections.count, maxSections);
        for (int k = 0; k < d.sections.count; ++k)
            EXPECT_TRUE (std::isfinite (d.sections.sections[(size_t) k].b0 + d.sections.sections[(size_t) k].a2));
    }
}

TEST (ClassicDesign, NothingToRealiseGivesIdentity)
{
    // Zero distance, and a fully dry mix at some distance, both leave nothing to realise.
    for (const DesignInputs in : { DesignInputs { 0.0f, 0.3f, 0.2f, 1.0f }, DesignInputs { 0.8f, 0.3f, 0.2f, 0.0f } })
    {
        ClassicDesign d;
        designClassicCascade (in, 48000.0, d, nullptr);
        EXPECT_EQ (d.anchors.count, 12);
        EXPECT_EQ (d.sections.count, 0);
        for (const auto& s : d.sections.sections)
            EXPECT_TRUE (isIdentity (s));
    }
}

// Both designs are compared bytewise, including the unused section slots.
TEST (ClassicDesign, RepeatedDesignsAreBitIdentical)
{
    ClassicDesign a, b;
    designClassicCascade ({ 0.62f, 0.2f, 0.35f, 0.8f }, 44100.0, a, nullptr);
    designClassicCascade ({ 0.62f, 0.2f, 0.35f, 0.8f }, 44100.0, b, nullptr);
    ASSERT_EQ (a.sections.count, b.sections.count);
    EXPECT_EQ (std::memcmp (&a.sections, &b.sections, sizeof (a.sections)), 0);
}

TEST (ClassicDesign, DiagnosticWindow)
{
    const struct
    {
        float distance;
        bool inside;
    } cases[] = {
        { 0.5f, true }, { 0.495f, true }, { 0.5095f, true }, { 0.511f, false }, { 0.489f, false }, { 0.31f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isInDiagnosticWindow (c.distance), c.inside) << c.distance;
}

TEST (ClassicDesign, DiagnosticTableText)
{
    std::ostringstream out;
    ClassicDesign d;
    // This overload writes the diagnostic table to the stream; 0.495 lies inside the window, yet
    // the header reads Distance=0.5.
    designClassicCascade ({ 0.495f, defaultOf (Parameter::temperature), defaultOf (Parameter::humidity), 1.0f }, 48000.0, d, out);
    const auto text = out.str();

    const std::string head =
        "\n=== Iterative Correction Probe: Distance=0.5 (R2d adaptive anchors: " + std::to_string (d.anchors.count)
        + ") ===\n"
          "anchor_Hz   target(-A_k)   realized_iter0   realized_iter1   realized_iter2   realized_iter3   realized_iter4\n";
    ASSERT_EQ (text.substr (0, head.size()), head);

    std::istringstream rows (text.substr (head.size()));
    std::string row;
    int count = 0;
    // One row is the frequency and the negated target, then five realised values, each with one
    // decimal.
    const std::regex rowPattern (R"( {0,7}-?\d+\.\d {3}[ -]{0,11}-?\d+\.\d( {3}[ -]{0,15}-?\d+\.\d){5})");
    while (std::getline (rows, row))
    {
        ASSERT_LT (count, d.anchors.count);
        // Field widths: 8 for the frequency, 3 spaces and 12 for the target, then five columns of
        // 3 spaces plus 16, giving 118 characters.
        EXPECT_EQ (row.size(), 8u + 3 + 12 + 5 * (3 + 16)) << row;
        EXPECT_TRUE (std::regex_match (row, rowPattern)) << row;

        std::ostringstream expectedStart;
        expectedStart << std::fixed;
        expectedStart.precision (1);
        expectedStart.width (8);
        expectedStart << d.anchors.frequencyHz[(size_t) count];
        expectedStart << "   ";
        expectedStart.width (12);
        // The target is printed negated, to match the header's target(-A_k).
        expectedStart << -d.anchors.targetDb[(size_t) count];
        // The first 23 characters, 8 + 3 + 12, cover the frequency and target fields.
        EXPECT_EQ (row.substr (0, 23), expectedStart.str());
        ++count;
    }
    EXPECT_EQ (count, d.anchors.count);
}
