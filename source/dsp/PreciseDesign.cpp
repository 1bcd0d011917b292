#include "PreciseDesign.h"

#include "DoubleLanes.h"
#include "ShelfFilters.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Corner placement: each octave counts as one unit of length along the curve, and so does each
// riseDbPerUnit dB of rise; the curve is extended three octaves below 20 Hz, where the cascade
// climbs from 0 dB at DC to the target's lowest value.
constexpr double riseDbPerUnit = 3.0;
constexpr double octavesBelowGrid = 3.0;

constexpr double largestCutDb = designCapDb;   // per section
constexpr double steeperQ = 1.0;               // Q added where the target cuts 30 dB at half the corner
constexpr double floorWhereSaturatedDb = 60.0; // where the target cuts 60 dB or more, at least this
constexpr double pullToEstimate = 0.002;       // weight of the estimate against the grid's errors

// Levenberg-Marquardt: steps per design and damping.
constexpr int stepsPerRedesign = 1;  // each redesign continues from the one 63 samples before
constexpr int stepsToStart = 8;      // a first design on the audio thread, after a switch
constexpr int stepsFromScratch = 60; // off the audio thread
constexpr double convergedStepDb = 0.002;
constexpr double startingDamping = 1.0e-3;
constexpr double smallestDamping = 1.0e-4;
constexpr double largestDamping = 1.0e6;

// A design that moved less than this from the one before (in any shelf's cut, and in its corner
// relative to the corner) is handed out halfway first, the redesign after it handing out the
// design: half as many designs while the inputs glide.
constexpr double largestGlideDb = 0.25;
constexpr double largestGlideRatio = 0.02;

// How far the realised cut may stray from the target at each depth; rows are weighted by the
// inverse, so the fit spends its freedom where an error is audible.
double toleranceDb (double targetDb) noexcept
{
    if (targetDb < 20.0)
        return 0.5;
    return targetDb < 40.0 ? 1.0 : 3.0;
}

// Solves m x = v for the symmetric positive definite n x n matrix m (Cholesky, in place).
template <typename Matrix, typename Vector>
void solveSymmetric (Matrix& m, Vector& v, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        double d = m[(size_t) j][(size_t) j];
        for (int k = 0; k < j; ++k)
            d -= m[(size_t) j][(size_t) k] * m[(size_t) j][(size_t) k];
        d = std::sqrt (std::max (d, 1.0e-12));
        m[(size_t) j][(size_t) j] = d;
        for (int i = j + 1; i < n; ++i)
        {
            double s = m[(size_t) i][(size_t) j];
            for (int k = 0; k < j; ++k)
                s -= m[(size_t) i][(size_t) k] * m[(size_t) j][(size_t) k];
            m[(size_t) i][(size_t) j] = s / d;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        double s = v[(size_t) i];
        for (int k = 0; k < i; ++k)
            s -= m[(size_t) i][(size_t) k] * v[(size_t) k];
        v[(size_t) i] = s / m[(size_t) i][(size_t) i];
    }
    for (int i = n - 1; i >= 0; --i)
    {
        double s = v[(size_t) i];
        for (int k = i + 1; k < n; ++k)
            s -= m[(size_t) k][(size_t) i] * v[(size_t) k];
        v[(size_t) i] = s / m[(size_t) i][(size_t) i];
    }
}

// Grid rows and cuts: one value per section.
using Row = std::array<double, maxSections>;

double productInDb (const Row& factor) noexcept
{
    double product = 1.0;
    for (int i = 0; i < maxSections; ++i)
        product *= factor[(size_t) i];
    return 10.0 * std::log10 (product);
}

// A shelf with a = 10^(-cut/40) and q = 1/Q^2 at u = (warped f / warped corner)^2 has
// |H|^2 = a^2 p / r with p = (1 - a u)^2 + a q u and r = (a - u)^2 + a q u; its attenuation
// 10 log10(r / (a^2 p)) rises with the cut by 1/2 + a/4 (p'/p - r'/r), where p' and r' are the
// derivatives in a: q u - 2 u (1 - a u) and 2 (a - u) + q u.
//
// The cascade's attenuation at a grid row (u: its ratios squared), the sections one after the
// other (the compiler takes them two at a time).
double realisedDb (const Row& u, const Row& inverseQSquared, const Row& a) noexcept
{
    alignas (16) Row factor;
    for (int i = 0; i < maxSections; ++i)
    {
        const double ai = a[(size_t) i], ui = u[(size_t) i], qu = inverseQSquared[(size_t) i] * ui;
        const double p = (1.0 - ai * ui) * (1.0 - ai * ui) + ai * qu;
        const double r = (ai - ui) * (ai - ui) + ai * qu;
        factor[(size_t) i] = r / (ai * ai * p);
    }
    return productInDb (factor);
}

// The same, with each section's slope (the attenuation's rise with its cut) kept in slope.
double realisedDbWithSlopes (const Row& u, const Row& inverseQSquared, const Row& a, const Row& inverseASquared, Row& slope) noexcept
{
    alignas (16) Row factor;
    for (int i = 0; i < maxSections; ++i)
    {
        const double ai = a[(size_t) i], ui = u[(size_t) i], qu = inverseQSquared[(size_t) i] * ui;
        const double p = (1.0 - ai * ui) * (1.0 - ai * ui) + ai * qu;
        const double r = (ai - ui) * (ai - ui) + ai * qu;
        const double inverseP = 1.0 / p, inverseR = 1.0 / r;
        factor[(size_t) i] = r * inverseP * inverseASquared[(size_t) i];
        slope[(size_t) i] = 0.5 + 0.25 * ai * ((qu - 2.0 * ui * (1.0 - ai * ui)) * inverseP - (2.0 * (ai - ui) + qu) * inverseR);
    }
    return productInDb (factor);
}

// What a grid row aims at and how much it counts; false where the target is saturated and the
// cascade already deep enough (anything more is inaudible).
bool goalAt (double targetDb, double realised, double& goal, double& weight) noexcept
{
    if (targetDb >= 60.0)
    {
        if (realised >= floorWhereSaturatedDb)
            return false;
        goal = floorWhereSaturatedDb;
        weight = 1.0 / 3.0;
        return true;
    }
    goal = targetDb;
    weight = 1.0 / toleranceDb (targetDb);
    return true;
}
} // namespace

void PreciseDesigner::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    hasPrevious = false;
    halfway = false;
    cut.fill (0.0);
    target.prepare (sampleRate);
    highestCorner = std::min (0.47 * sampleRate, 1.2 * target.highestHz());
    log2HighestCorner = std::log2 (highestCorner);
    const auto& f = target.frequenciesHz();
    for (int n = 0; n < gridSize; ++n)
    {
        warpedGrid[(size_t) n] = std::tan (pi * f[(size_t) n] / sampleRate);
        log2Grid[(size_t) n] = std::log2 (f[(size_t) n]);
        lnGridStep[(size_t) n] = n > 0 ? std::log (f[(size_t) n] / f[(size_t) n - 1]) : 0.0;
    }
}

// Corners spread evenly along the curve's length, so the shelves gather where it climbs; they
// move continuously with the curve.
void PreciseDesigner::placeCorners() noexcept
{
    // Points: below the grid, where the cascade climbs from 0 dB at DC to the target at the
    // lowest grid frequency; the grid; the highest corner.
    constexpr int points = gridSize + 2;
    std::array<double, points> logHz {}, depth {}, length {};
    logHz[0] = log2Grid[0] - octavesBelowGrid;
    for (int n = 0; n < gridSize; ++n)
    {
        logHz[(size_t) n + 1] = log2Grid[(size_t) n];
        depth[(size_t) n + 1] = targetDb[(size_t) n];
    }
    logHz[points - 1] = log2HighestCorner;
    depth[points - 1] = depth[points - 2];
    for (int n = 1; n < points; ++n)
        length[(size_t) n] = length[(size_t) n - 1] + (logHz[(size_t) n] - logHz[(size_t) n - 1])
                             + std::abs (depth[(size_t) n] - depth[(size_t) n - 1]) / riseDbPerUnit;

    int n = 1;
    for (int i = 0; i < sectionCount; ++i)
    {
        const double at = length[points - 1] * (i + 0.5) / sectionCount;
        while (n < points - 1 && length[(size_t) n] < at)
            ++n;
        const double span = length[(size_t) n] - length[(size_t) n - 1];
        const double t = span > 0.0 ? (at - length[(size_t) n - 1]) / span : 0.0;
        corner[(size_t) i] = std::exp2 (logHz[(size_t) n - 1] + t * (logHz[(size_t) n] - logHz[(size_t) n - 1]));
        warpedCorner[(size_t) i] = std::tan (pi * corner[(size_t) i] / rate);
    }

    // Shelves whose knee lies where the curve already cuts deeply get a higher Q: a sharper
    // knee, and the slight rise below it falls where the cascade cuts more than it rises.
    for (int i = 0; i < sectionCount; ++i)
    {
        const double deep = std::clamp ((targetAt (corner[(size_t) i] * 0.5) - 10.0) / 20.0, 0.0, 1.0);
        const double q = 0.70710678118654752 + steeperQ * deep;
        inverseQSquared[(size_t) i] = 1.0 / (q * q);
    }

    std::array<double, sectionCount> inverseCorner {};
    for (int i = 0; i < sectionCount; ++i)
        inverseCorner[(size_t) i] = 1.0 / warpedCorner[(size_t) i];
    for (int g = 0; g < gridSize; ++g)
        for (int i = 0; i < sectionCount; ++i)
        {
            const double r = warpedGrid[(size_t) g] * inverseCorner[(size_t) i];
            ratioSquared[(size_t) g][(size_t) i] = r * r;
        }
}

void PreciseDesigner::design (const DesignInputs& inputs, SectionList& out) noexcept
{
    halfway = false;
    fit (inputs, hasPrevious ? stepsPerRedesign : stepsToStart, ! hasPrevious);
    out = sections();
}

void PreciseDesigner::glide (const DesignInputs& inputs, SectionList& out) noexcept
{
    if (halfway || ! hasPrevious)
    {
        // The design itself, after its halfway cascade (or a first design).
        if (! hasPrevious)
            fit (inputs, stepsToStart, true);
        halfway = false;
        out = sections();
        return;
    }

    previousCut = cut;
    previousWarpedCorner = warpedCorner;
    previousInverseQSquared = inverseQSquared;
    fit (inputs, stepsPerRedesign, false);

    // Only a design that moved a little is handed out halfway first: while the curve changes
    // fast, every call designs and hands out its design, as design() does.
    for (int i = 0; i < sectionCount; ++i)
    {
        const auto k = (size_t) i;
        if (std::abs (cut[k] - previousCut[k]) > largestGlideDb
            || std::abs (warpedCorner[k] - previousWarpedCorner[k]) > largestGlideRatio * previousWarpedCorner[k])
        {
            out = sections();
            return;
        }
    }
    halfway = true;
    out.count = sectionCount;
    for (int i = 0; i < sectionCount; ++i)
    {
        const auto k = (size_t) i;
        out.sections[k] = prewarpedShelfCut (0.5 * (previousCut[k] + cut[k]), 0.5 * (previousWarpedCorner[k] + warpedCorner[k]),
                                             0.5 * (previousInverseQSquared[k] + inverseQSquared[k]));
    }
}

void PreciseDesigner::designConverged (const DesignInputs& inputs, SectionList& out) noexcept
{
    halfway = false;
    fit (inputs, stepsFromScratch, true);
    out = sections();
}

void PreciseDesigner::fit (const DesignInputs& inputs, int steps, bool fromScratch) noexcept
{
    target.sample (inputs, targetDb);
    placeCorners();
    estimateFromTarget();
    if (fromScratch)
        cut = estimate;
    damping = startingDamping;
    for (int s = 0; s < steps; ++s)
        if (levenbergMarquardtStep())
            break;
    hasPrevious = true;
}

// Each shelf's estimate is the rise of the target across its share of the log-frequency axis.
// A design from scratch starts there, and every fit is drawn lightly towards it: many sets of
// cuts realise nearly the same curve, and this picks one that moves smoothly with the inputs.
void PreciseDesigner::estimateFromTarget() noexcept
{
    // The share of shelf i spans from the geometric mean of its corner and the one below to that
    // with the one above; each mean bounds two shares, so the target there is taken once.
    double belowHz = corner[0] * corner[0] / std::sqrt (corner[0] * corner[1]);
    double belowDb = targetAt (belowHz);
    for (int i = 0; i < sectionCount; ++i)
    {
        const double c = corner[(size_t) i];
        const double aboveHz = i + 1 < sectionCount ? std::sqrt (c * corner[(size_t) i + 1]) : c * c / belowHz;
        const double aboveDb = targetAt (aboveHz);
        estimate[(size_t) i] = std::clamp (aboveDb - belowDb, 0.0, largestCutDb);
        belowHz = aboveHz;
        belowDb = aboveDb;
    }
}

double PreciseDesigner::targetAt (double hz) const noexcept
{
    const auto& f = target.frequenciesHz();
    if (hz <= f.front())
        return targetDb.front();
    if (hz >= f.back())
        return targetDb.back();
    int n = 1;
    while (f[(size_t) n] < hz)
        ++n;
    const double t = std::log (hz / f[(size_t) n - 1]) / lnGridStep[(size_t) n];
    return targetDb[(size_t) n - 1] + t * (targetDb[(size_t) n] - targetDb[(size_t) n - 1]);
}

// The weighted squared error of the cuts over the grid; with the normal equations when asked.
double PreciseDesigner::weightedError (const std::array<double, sectionCount>& cuts, NormalEquations* normal) noexcept
{
    std::array<double, sectionCount> a {}, inverseASquared {};
    for (int i = 0; i < sectionCount; ++i)
        a[(size_t) i] = std::pow (10.0, -cuts[(size_t) i] / 40.0);
    if (normal != nullptr)
        for (int i = 0; i < sectionCount; ++i)
            inverseASquared[(size_t) i] = std::pow (10.0, cuts[(size_t) i] / 20.0);

    double error = 0.0;
    int rows = 0;
    for (int n = 0; n < gridSize; ++n)
    {
        const auto& u = ratioSquared[(size_t) n];
        const double realised = normal == nullptr ? realisedDb (u, inverseQSquared, a)
                                                  : realisedDbWithSlopes (u, inverseQSquared, a, inverseASquared, rowSlopes[(size_t) rows]);
        double goal = 0.0, weight = 0.0;
        if (! goalAt (targetDb[(size_t) n], realised, goal, weight))
            continue;

        const double w2 = weight * weight;
        const double residual = realised - goal;
        error += w2 * residual * residual;
        if (normal != nullptr)
        {
            rowWeight[(size_t) rows] = w2;
            rowResidual[(size_t) rows] = residual;
            ++rows;
        }
    }

    if (normal != nullptr)
        accumulateNormalEquations (rows, *normal);
    return error + pullToEstimates (cuts, normal);
}

// The pull of each cut toward its estimate from the target, which keeps the fit unique: its
// share of the error, and of the normal equations when asked.
double PreciseDesigner::pullToEstimates (const std::array<double, sectionCount>& cuts, NormalEquations* normal) const noexcept
{
    double error = 0.0;
    for (int i = 0; i < sectionCount; ++i)
    {
        const double away = cuts[(size_t) i] - estimate[(size_t) i];
        error += pullToEstimate * away * away;
        if (normal != nullptr)
        {
            normal->gradient[(size_t) i] += pullToEstimate * away;
            normal->matrix[(size_t) i][(size_t) i] += pullToEstimate;
        }
    }
    return error;
}

// The gradient and the lower triangle of the matrix, each entry summed over the rows in grid
// order from zero: two rows of the matrix and eight columns at a time, held in registers.
void PreciseDesigner::accumulateNormalEquations (int rows, NormalEquations& normal) const noexcept
{
    using Two = lanes::Two;
    for (int i = 0; i < sectionCount; i += 2)
    {
        double weighted[2][gridSize];
        for (int e = 0; e < 2; ++e)
        {
            double g = 0.0;
            for (int n = 0; n < rows; ++n)
            {
                weighted[e][n] = rowWeight[(size_t) n] * rowSlopes[(size_t) n][(size_t) (i + e)];
                g += weighted[e][n] * rowResidual[(size_t) n];
            }
            normal.gradient[(size_t) (i + e)] = g;
        }

        for (int j0 = 0; j0 <= i + 1; j0 += 8)
        {
            Two upper0 {}, upper1 {}, upper2 {}, upper3 {}, lower0 {}, lower1 {}, lower2 {}, lower3 {};
            for (int n = 0; n < rows; ++n)
            {
                const double* s = rowSlopes[(size_t) n].data() + j0;
                const Two w = Two::broadcast (weighted[0][n]), v = Two::broadcast (weighted[1][n]);
                const Two s0 = Two::load (s), s1 = Two::load (s + 2), s2 = Two::load (s + 4), s3 = Two::load (s + 6);
                upper0 = upper0 + w * s0;
                upper1 = upper1 + w * s1;
                upper2 = upper2 + w * s2;
                upper3 = upper3 + w * s3;
                lower0 = lower0 + v * s0;
                lower1 = lower1 + v * s1;
                lower2 = lower2 + v * s2;
                lower3 = lower3 + v * s3;
            }
            double sums[2][8];
            upper0.store (sums[0]);
            upper1.store (sums[0] + 2);
            upper2.store (sums[0] + 4);
            upper3.store (sums[0] + 6);
            lower0.store (sums[1]);
            lower1.store (sums[1] + 2);
            lower2.store (sums[1] + 4);
            lower3.store (sums[1] + 6);
            for (int e = 0; e < 2; ++e)
                for (int j = j0; j <= i + e && j < j0 + 8; ++j)
                    normal.matrix[(size_t) (i + e)][(size_t) j] = sums[e][j - j0];
        }
    }
}

// One Levenberg-Marquardt step on the weighted errors at the grid, keeping every cut within
// 0 .. largestCutDb; a step that does not lower the error is retried with more damping.
// Returns true once the step is negligible.
bool PreciseDesigner::levenbergMarquardtStep() noexcept
{
    auto& normal = normalScratch;
    const double error = weightedError (cut, &normal);

    // Cuts held at a bound that the gradient pushes against stay out of this step.
    std::array<int, sectionCount> freeIndex {};
    int freeCount = 0;
    for (int i = 0; i < sectionCount; ++i)
    {
        const double c = cut[(size_t) i], g = normal.gradient[(size_t) i];
        if ((c <= 0.0 && g > 0.0) || (c >= largestCutDb && g < 0.0))
            continue;
        freeIndex[(size_t) freeCount++] = i;
    }

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        auto& reduced = matrixScratch;
        std::array<double, sectionCount> step {};
        for (int p = 0; p < freeCount; ++p)
        {
            const int i = freeIndex[(size_t) p];
            for (int q = 0; q < p; ++q)
                reduced[(size_t) p][(size_t) q] = normal.matrix[(size_t) i][(size_t) freeIndex[(size_t) q]];
            reduced[(size_t) p][(size_t) p] = normal.matrix[(size_t) i][(size_t) i] * (1.0 + damping) + 1.0e-9;
            step[(size_t) p] = -normal.gradient[(size_t) i];
        }
        solveSymmetric (reduced, step, freeCount);

        auto trial = cut;
        double largest = 0.0;
        for (int p = 0; p < freeCount; ++p)
        {
            auto& c = trial[(size_t) freeIndex[(size_t) p]];
            const double next = std::clamp (c + step[(size_t) p], 0.0, largestCutDb);
            largest = std::max (largest, std::abs (next - c));
            c = next;
        }
        if (largest < convergedStepDb)
            return true;

        const double trialError = weightedError (trial, nullptr);
        if (trialError < error)
        {
            cut = trial;
            damping = std::max (damping / 3.0, smallestDamping);
            return false;
        }
        damping = std::min (damping * 4.0, largestDamping);
    }
    return true;
}

SectionList PreciseDesigner::sections() const noexcept
{
    SectionList list;
    list.count = sectionCount;
    for (int i = 0; i < sectionCount; ++i)
        list.sections[(size_t) i] = prewarpedShelfCut (cut[(size_t) i], warpedCorner[(size_t) i], inverseQSquared[(size_t) i]);
    return list;
}
} // namespace farsound
