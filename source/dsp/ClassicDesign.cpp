#include "ClassicDesign.h"

#include "AbsorptionModel.h"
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
constexpr double twoPi = 6.283185307179586476925286766559;

// e^{-jw} and e^{-2jw} of one anchor, computed once per design.
struct AnchorTrig
{
    double c1, s1, c2, s2;
};

// Everything of a design that does not depend on the step gains.
struct DesignTables
{
    std::array<ShelfCorner, maxSteps> corners {};
    std::array<AnchorTrig, maxAnchors> trig {};
};

DesignTables makeTables (const AnchorList& anchors, double sampleRate) noexcept
{
    DesignTables t;
    for (int j = 0; j + 1 < anchors.count; ++j)
        t.corners[(size_t) j] = shelfCorner (std::sqrt (anchors.frequencyHz[(size_t) j] * anchors.frequencyHz[(size_t) j + 1]), sampleRate);

    for (int k = 0; k < anchors.count; ++k)
    {
        const double w = twoPi * anchors.frequencyHz[(size_t) k] / sampleRate;
        t.trig[(size_t) k] = { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
    }
    return t;
}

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
    for (int j = 0; j + 1 < anchors.count && placed < maxSections; ++j)
    {
        const double g = gains[(size_t) j];
        const double magnitude = std::abs (g);
        if (magnitude < smallestStepDb)
            continue;

        const int parts = magnitude <= largestSectionGainDb ? 1 : (int) std::ceil (magnitude / largestSectionGainDb);
        const int fitted = std::min (parts, maxSections - placed);
        runs.section[(size_t) runs.count] = shelfWithCorner (g / parts, tables.corners[(size_t) j]);
        runs.repeat[(size_t) runs.count] = fitted;
        ++runs.count;
        placed += fitted;
    }
    return runs;
}

AnchorValues realisedFromRuns (const AnchorList& anchors, const PlacedRuns& runs, const DesignTables& tables) noexcept
{
    AnchorValues realised {};
    for (int k = 0; k < anchors.count; ++k)
    {
        const auto& e = tables.trig[(size_t) k];
        double sum = 0.0;
        for (int r = 0; r < runs.count; ++r)
        {
            const auto& s = runs.section[(size_t) r];
            const double nRe = s.b0 + s.b1 * e.c1 + s.b2 * e.c2;
            const double nIm = -s.b1 * e.s1 - s.b2 * e.s2;
            const double dRe = 1.0 + s.a1 * e.c1 + s.a2 * e.c2;
            const double dIm = -s.a1 * e.s1 - s.a2 * e.s2;
            const double term = 10.0 * std::log10 ((nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm) + 1.0e-30);
            for (int n = 0; n < runs.repeat[(size_t) r]; ++n)
                sum += term;
        }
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
    out.anchors = buildAnchorList (inputs);
    const auto& anchors = out.anchors;
    const int steps = anchors.count - 1;

    // Anchors at or above Nyquist would be measured aliased: they take the error below them,
    // like saturated anchors, and the steps up to them place no shelf. (At 44.1 kHz and above
    // every anchor lies below Nyquist.)
    const double nyquist = 0.5 * sampleRate;
    auto aboveNyquist = [&] (int k) { return anchors.frequencyHz[(size_t) k] >= nyquist; };

    auto& gains = out.gains;
    gains.fill (0.0);
    for (int j = 0; j < steps; ++j)
        if (! aboveNyquist (j + 1))
            gains[(size_t) j] = anchors.targetDb[(size_t) j] - anchors.targetDb[(size_t) j + 1];

    const auto tables = makeTables (anchors, sampleRate);

    for (int iteration = 0; iteration < correctionIterations; ++iteration)
    {
        const auto realised = realisedFromRuns (anchors, placeRuns (anchors, gains, tables), tables);
        if (table != nullptr)
            table->realised[(size_t) iteration] = realised;

        AnchorValues error {};
        for (int k = 0; k < anchors.count; ++k)
        {
            double e;
            if (anchors.saturated[(size_t) k] || aboveNyquist (k))
                e = k == 0 ? 0.0 : error[(size_t) k - 1];
            else
                e = realised[(size_t) k] - anchors.targetDb[(size_t) k];
            error[(size_t) k] = std::clamp (e, -errorLimitDb, errorLimitDb);
        }

        if (steps > 0 && ! aboveNyquist (1))
            gains[0] += error[0];
        for (int k = 1; k < steps; ++k)
            if (! aboveNyquist (k + 1))
                gains[(size_t) k] += error[(size_t) k] - error[(size_t) k - 1];
    }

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
    DiagnosticTable table;
    designClassicCascade (inputs, sampleRate, out, &table);
    writeDiagnosticTable (diagnostics, table);
}

} // namespace farsound
