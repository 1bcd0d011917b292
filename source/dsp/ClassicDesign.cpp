/*
 * Designs the Classic cascade of shelf sections. The anchors and their target attenuations come
 * first; the drop in target between neighbouring anchors sets each step's gain. Each step becomes
 * a run of identical shelves, so a large step is split into several. For a fixed number of
 * iterations, the realised attenuation at each anchor is measured and the step gains are corrected
 * by the error. Shelf corners and e^{-jw} per anchor are computed once per design, directly or
 * through AnchorTargetCache, so each iteration only re-evaluates the runs; the runs are expanded
 * into a SectionList only at the end.
 */
#include "ClassicDesign.h"

#include "AbsorptionModel.h"
#include "AnchorTargetCache.h"
#include "DiagnosticTable.h"
#include "ShelfFilters.h"

#include <algorithm>
#include <cmath>

namespace farsound
{

const std::array<double, 12> baseAnchorFrequencies { 100.0,  200.0,   400.0,   800.0,   1500.0,  3000.0,
                                                     6000.0, 10000.0, 12000.0, 14000.0, 16000.0, 18000.0 };

namespace
{
// Everything of a design that does not depend on the step gains.
struct DesignTables
{
    // corners[j] is the shelf corner of the step between anchor j and anchor j + 1.
    std::array<ShelfCorner, maxSteps> corners {};
    std::array<AnchorTrig, maxAnchors> trig {};
};

DesignTables makeTables (const AnchorList& anchors, double sampleRate) noexcept
{
    DesignTables t;
    // Only count - 1 corners exist, each at the geometric mean of two neighbours: 100 and 200 Hz
    // give a corner near 141.4 Hz.
    for (int j = 0; j + 1 < anchors.count; ++j)
        t.corners[(size_t) j] = shelfCorner (std::sqrt (anchors.frequencyHz[(size_t) j] * anchors.frequencyHz[(size_t) j + 1]), sampleRate);

    for (int k = 0; k < anchors.count; ++k)
        t.trig[(size_t) k] = anchorTrig (anchors.frequencyHz[(size_t) k], sampleRate);
    return t;
}

// The same tables, from the values the cache keeps for the design's air and rate.
DesignTables makeTables (const AnchorList& anchors, AnchorTargetCache& cache) noexcept
{
    DesignTables t;
    for (int j = 0; j + 1 < anchors.count; ++j)
        t.corners[(size_t) j] = cache.corner (anchors.frequencyHz[(size_t) j], anchors.frequencyHz[(size_t) j + 1]);
    for (int k = 0; k < anchors.count; ++k)
        t.trig[(size_t) k] = cache.trig (anchors.frequencyHz[(size_t) k]);
    return t;
}

// Anchors whose realised attenuation a design does not read (none unless given).
using AnchorMask = std::array<bool, maxAnchors>;

// Placed sections as runs of identical sections (a split step is one run).
struct PlacedRuns
{
    int count = 0;
    std::array<BiquadCoefficients, maxSections> section {};
    std::array<int, maxSections> repeat {};
};

PlacedRuns placeRuns (const AnchorList& anchors, const StepGains& gains, const DesignTables& tables) noexcept
{
    PlacedRuns runs;
    int placed = 0;
    // Once maxSections sections are placed, later steps get no section.
    for (int j = 0; j + 1 < anchors.count && placed < maxSections; ++j)
    {
        const double g = gains[(size_t) j];
        const double magnitude = std::abs (g);
        // A step smaller than smallestStepDb places nothing, and its corner goes unused.
        if (magnitude < smallestStepDb)
            continue;

        // A step 2.5 times largestSectionGainDb splits into ceil(2.5) = 3 parts, each of g / 3. If
        // fewer sections remain, fitted keeps only as many parts as fit, and the run then realises
        // less than g.
        const int parts = magnitude <= largestSectionGainDb ? 1 : (int) std::ceil (magnitude / largestSectionGainDb);
        const int fitted = std::min (parts, maxSections - placed);
        runs.section[(size_t) runs.count] = shelfWithCorner (g / parts, tables.corners[(size_t) j]);
        runs.repeat[(size_t) runs.count] = fitted;
        ++runs.count;
        placed += fitted;
    }
    return runs;
}

AnchorValues realisedFromRuns (const AnchorList& anchors, const PlacedRuns& runs, const DesignTables& tables,
                               const AnchorMask* skipped = nullptr) noexcept
{
    AnchorValues realised {};
    for (int k = 0; k < anchors.count; ++k)
    {
        // A skipped anchor keeps 0 as its realised value.
        if (skipped != nullptr && (*skipped)[(size_t) k])
            continue;
        const auto& e = tables.trig[(size_t) k];
        double sum = 0.0;
        for (int r = 0; r < runs.count; ++r)
        {
            const auto& s = runs.section[(size_t) r];
            // With e^{-jw} = c1 - j s1, these are the real and imaginary parts of the section's
            // numerator and denominator at the anchor.
            const double nRe = s.b0 + s.b1 * e.c1 + s.b2 * e.c2;
            const double nIm = -s.b1 * e.s1 - s.b2 * e.s2;
            const double dRe = 1.0 + s.a1 * e.c1 + s.a2 * e.c2;
            const double dIm = -s.a1 * e.s1 - s.a2 * e.s2;
            // The section's gain in dB; 1.0e-30 keeps the logarithm finite when the numerator
            // vanishes.
            const double term = 10.0 * std::log10 ((nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm) + 1.0e-30);
            // The run's term is added once per repeat, as the expanded cascade would add it
            // section by section.
            for (int n = 0; n < runs.repeat[(size_t) r]; ++n)
                sum += term;
        }
        // The attenuation is the negated cascade gain.
        realised[(size_t) k] = -sum;
    }
    return realised;
}

SectionList expandRuns (const PlacedRuns& runs) noexcept
{
    SectionList list;
    for (int r = 0; r < runs.count; ++r)
        for (int n = 0; n < runs.repeat[(size_t) r]; ++n)
            list.sections[(size_t) list.count++] = runs.section[(size_t) r];
    return list;
}

} // namespace

AnchorList buildAnchorList (const DesignInputs& in) noexcept
{
    const auto terms = airTermsFromNormalised (in.temperature, in.humidity, in.altitude);
    return buildAnchorList ([&in, &terms] (double frequencyHz, bool& saturated) {
        return targetAttenuationDb (frequencyHz, in.distance, terms, in.dryWet, designCapDb, saturated);
    });
}

SectionList placeShelfSections (const AnchorList& anchors, const StepGains& gains, double sampleRate) noexcept
{
    return expandRuns (placeRuns (anchors, gains, makeTables (anchors, sampleRate)));
}

AnchorValues realisedAttenuationDb (const AnchorList& anchors, const StepGains& gains, double sampleRate) noexcept
{
    const auto tables = makeTables (anchors, sampleRate);
    return realisedFromRuns (anchors, placeRuns (anchors, gains, tables), tables);
}

bool isInDiagnosticWindow (float distance) noexcept { return std::abs (distance - 0.5f) < 0.01f; }

void designClassicCascade (const DesignInputs& inputs, double sampleRate, ClassicDesign& out, DiagnosticTable* table) noexcept
{
    // A fresh cache per call, so nothing carries over from an earlier design.
    AnchorTargetCache cache;
    designClassicCascade (inputs, sampleRate, out, table, cache);
}

void designClassicCascade (const DesignInputs& inputs, double sampleRate, ClassicDesign& out, DiagnosticTable* table,
                           AnchorTargetCache& cache) noexcept
{
    // use() must come before targetDb(), so that entries computed for other air or another rate
    // are forgotten.
    cache.use (inputs, sampleRate);
    out.anchors = buildAnchorList ([&inputs, &cache] (double frequencyHz, bool& saturated) {
        return cache.targetDb (frequencyHz, inputs.distance, inputs.dryWet, saturated);
    });
    const auto& anchors = out.anchors;
    const int steps = anchors.count - 1;

    // Anchors at or above Nyquist would be measured aliased: they take the error below them,
    // like saturated anchors, and the steps up to them place no shelf. (At 44.1 kHz and above
    // every anchor lies below Nyquist.)
    const double nyquist = 0.5 * sampleRate;
    auto aboveNyquist = [&] (int k) { return anchors.frequencyHz[(size_t) k] >= nyquist; };

    auto& gains = out.gains;
    gains.fill (0.0);
    // Step j drops the target from anchor j to anchor j + 1: targets of 2 and 5 dB give a gain of
    // -3 dB. A step up to an anchor at or above Nyquist keeps 0.
    for (int j = 0; j < steps; ++j)
        if (! aboveNyquist (j + 1))
            gains[(size_t) j] = anchors.targetDb[(size_t) j] - anchors.targetDb[(size_t) j + 1];

    const auto tables = makeTables (anchors, cache);

    // The corrections read the realised attenuation only where an anchor takes its own error;
    // the diagnostic table shows it everywhere.
    AnchorMask unread {};
    // With a diagnostic table the mask stays empty, so every anchor is measured.
    for (int k = 0; k < anchors.count && table == nullptr; ++k)
        unread[(size_t) k] = anchors.saturated[(size_t) k] || aboveNyquist (k);

    for (int iteration = 0; iteration < correctionIterations; ++iteration)
    {
        const auto realised = realisedFromRuns (anchors, placeRuns (anchors, gains, tables), tables, &unread);
        if (table != nullptr)
            table->realised[(size_t) iteration] = realised;

        AnchorValues error {};
        for (int k = 0; k < anchors.count; ++k)
        {
            double e;
            // A saturated or above-Nyquist anchor inherits the error below it (0 for the first
            // anchor). The difference for its step is then zero, and that step's gain is left
            // alone.
            if (anchors.saturated[(size_t) k] || aboveNyquist (k))
                e = k == 0 ? 0.0 : error[(size_t) k - 1];
            else
                e = realised[(size_t) k] - anchors.targetDb[(size_t) k];
            error[(size_t) k] = std::clamp (e, -errorLimitDb, errorLimitDb);
        }

        // The corrections telescope: steps 0 .. k together gain error[k], each clamped to
        // errorLimitDb.
        if (steps > 0 && ! aboveNyquist (1))
            gains[0] += error[0];
        for (int k = 1; k < steps; ++k)
            if (! aboveNyquist (k + 1))
                gains[(size_t) k] += error[(size_t) k] - error[(size_t) k - 1];
    }

    // The final placement uses the corrected gains. Its realised attenuation is measured for the
    // table without a mask.
    const auto finalRuns = placeRuns (anchors, gains, tables);
    out.sections = expandRuns (finalRuns);

    if (table != nullptr)
    {
        table->anchorCount = anchors.count;
        table->frequencyHz = anchors.frequencyHz;
        table->targetDb = anchors.targetDb;
        table->realised[correctionIterations] = realisedFromRuns (anchors, finalRuns, tables);
    }
}

void designClassicCascade (const DesignInputs& inputs, double sampleRate, ClassicDesign& out, std::ostream& diagnostics)
{
    // This variant fills a local table and writes it to the stream.
    DiagnosticTable table;
    designClassicCascade (inputs, sampleRate, out, &table);
    writeDiagnosticTable (diagnostics, table);
}

} // namespace farsound
