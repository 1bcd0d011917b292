#pragma once

#include "Cascade.h"
#include "TargetSampler.h"

#include <array>

// The precise design: 32 high shelves whose corners are spread along the target curve, denser
// where it climbs. Their Q is 1/sqrt 2 (a cut that never rises above 0 dB) except where the
// curve already cuts deeply below the corner, where up to 1.71 sharpens the knee. Their cuts are
// fitted to the curve on a grid from 20 Hz to min(20 kHz, 0.45 fs), weighted by how much error
// each depth of cut tolerates, by Levenberg-Marquardt steps on the cascade's exact response.
// Each design continues from the previous one, so a moving control costs one step and the
// cuts follow it smoothly. Fixed-size storage only; a design never allocates.
namespace farsound
{
class PreciseDesigner
{
public:
    static constexpr int sectionCount = maxSections;
    static constexpr int gridSize = TargetSampler::gridSize;

    // Sets up the grid for a sample rate and forgets the previous design.
    void prepare (double sampleRate) noexcept;

    // Designs the cascade for the inputs, continuing from the previous design.
    void design (const DesignInputs& inputs, SectionList& out) noexcept;

    // The next design starts from scratch.
    void forget() noexcept
    {
        hasPrevious = false;
        halfway = false;
    }

    // Designs from scratch and iterates to convergence (the graph, tests, tools).
    void designConverged (const DesignInputs& inputs, SectionList& out) noexcept;

    // The next cascade while the inputs move, after a design. Where the new design differs little
    // from the one before (no shelf's cut by more than a quarter dB, no corner by 2 %), it hands
    // out the cascade halfway between the two (each shelf's cut, corner and Q halfway) and the
    // next call hands out the design itself, whatever the inputs are by then: the shelves glide,
    // and designing costs half as often. A design that moved more is handed out at once.
    void glide (const DesignInputs& inputs, SectionList& out) noexcept;

    // Whether the last glide handed out a halfway cascade, so the next must hand out the design.
    bool isHalfway() const noexcept { return halfway; }

    double sampleRate() const noexcept { return rate; }

private:
    void fit (const DesignInputs& inputs, int steps, bool fromScratch) noexcept;
    void placeCorners() noexcept;
    void estimateFromTarget() noexcept;
    double targetAt (double hz) const noexcept;
    using Matrix = std::array<std::array<double, maxSections>, maxSections>;
    struct NormalEquations
    {
        Matrix matrix {}; // lower triangle
        std::array<double, maxSections> gradient {};
    };
    double weightedError (const std::array<double, maxSections>& cuts, NormalEquations* normal) noexcept;
    double pullToEstimates (const std::array<double, maxSections>& cuts, NormalEquations* normal) const noexcept;
    void accumulateNormalEquations (int rows, NormalEquations& normal) const noexcept;
    bool levenbergMarquardtStep() noexcept;
    SectionList sections() const noexcept;

    double rate = 0.0;
    double highestCorner = 0.0;
    std::array<double, gridSize> warpedGrid {};
    // log2 of the grid frequencies and of the highest corner; ln of each grid step's ratio.
    std::array<double, gridSize> log2Grid {};
    double log2HighestCorner = 0.0;
    std::array<double, gridSize> lnGridStep {};
    bool hasPrevious = false;
    bool halfway = false;
    double damping = 1.0e-2;
    TargetSampler target;

    std::array<double, sectionCount> corner {};
    std::array<double, sectionCount> cut {};
    std::array<double, sectionCount> estimate {};
    std::array<double, gridSize> targetDb {};
    // Working memory of a step, here rather than on the (audio thread's) stack: the normal
    // equations, and each grid row's slopes, weight and residual that they are summed from.
    NormalEquations normalScratch;
    Matrix matrixScratch {};
    alignas (16) std::array<std::array<double, sectionCount>, gridSize> rowSlopes {};
    std::array<double, gridSize> rowWeight {}, rowResidual {};
    // The design before the last, which a halfway cascade starts from.
    std::array<double, sectionCount> previousCut {}, previousWarpedCorner {}, previousInverseQSquared {};
    // tan(pi * corner / rate): the prewarped corner of each shelf.
    std::array<double, sectionCount> warpedCorner {};
    std::array<double, sectionCount> inverseQSquared {};
    // (warped grid frequency / warped corner)^2 for every grid point and section.
    std::array<std::array<double, sectionCount>, gridSize> ratioSquared {};
};
} // namespace farsound
