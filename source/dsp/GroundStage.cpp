#include "GroundStage.h"

#include "ExactlyEqual.h"
#include "GroundReflectionDesign.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
void GroundStage::prepare (double sampleRate)
{
    rate = sampleRate;
    basis.prepare (rate);
    for (size_t k = 0; k < (size_t) GroundFitBasis::polePairs; ++k)
        groundbank::place (poles, (int) k, (float) basis.poles()[k].real(), (float) basis.poles()[k].imag());
    // Room for the longest delay, the interpolation's taps and a chunk written before it is read.
    std::int64_t length = 4;
    while ((double) length < longestDelaySeconds * rate + 4.0 + steadyChunk)
        length *= 2;
    mask = length - 1;
    for (auto& r : ring)
        r.assign ((size_t) length, 0.0f);
    restart (GroundScene {});
}

void GroundStage::fill (Weights& out, const GroundReflectionCoefficients& c) const noexcept
{
    out = {};
    out.direct = c.direct;
    for (size_t k = 0; k < (size_t) GroundFitBasis::polePairs; ++k)
        groundbank::place (out.lanes, (int) k, (float) (c.re[k] * basis.inputScales()[k]), (float) (c.im[k] * basis.inputScales()[k]));
}

void GroundStage::refreshLanes() noexcept
{
    fill (fromWeights, from);
    fill (toWeights, to);
}

void GroundStage::clearMemory() noexcept
{
    for (auto& r : ring)
        std::fill (r.begin(), r.end(), 0.0f);
    written = 0;
    states = {};
}

void GroundStage::design (const GroundScene& scene, GroundReflectionCoefficients& out, double& delaySamples) noexcept
{
    if (scene.ground == Ground::off)
    {
        out = {};
        delaySamples = delayTo;
        return;
    }
    const auto inputs = groundReflectionInputs (scene.ground, scene.directMetres, scene.sourceHeightMetres, scene.listenerHeightMetres,
                                                scene.speedOfSound, scene.air);
    designGroundReflection (basis, inputs, out);
    // The reflection heard with the direct sound emitted at te left at te - d, where
    // d (1 + s) = extra (te - d): s the direct travel time's slope, extra the reflection's extra
    // travel time, whose own slope (since the last scene) gives its value at te - d.
    const double extra = reflectionDelaySeconds (inputs);
    double extraSlope = 0.0;
    if (lastExtraSeconds >= 0.0 && samplesSinceAim > 0)
        extraSlope = (extra - lastExtraSeconds) * rate / samplesSinceAim;
    lastExtraSeconds = extra;
    samplesSinceAim = 0;
    const double slope = std::clamp (scene.travelTimeSlope, -0.5, 0.5) + std::clamp (extraSlope, -0.5, 0.5);
    const double delay = extra * rate / (1.0 + slope);
    const double longest = (double) (mask - 4 - steadyChunk);
    delaySamples = std::isfinite (delay) ? std::clamp (delay, 0.0, longest) : 0.0;
}

void GroundStage::remember (const GroundScene& scene) noexcept
{
    aimed = scene;
    if (scene.air != nullptr)
        aimedAir = *scene.air;
}

void GroundStage::restart (const GroundScene& scene) noexcept
{
    remember (scene);
    clearMemory();
    lastExtraSeconds = -1.0;
    design (scene, to, delayTo);
    from = to;
    delayFrom = delayTo;
    rampPosition = rampLength;
    active = scene.ground != Ground::off;
    fadingOut = false;
    refreshLanes();
}

namespace
{
bool sameAir (const AirTerms* a, const AirTerms* b) noexcept
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return exactlyEqual (a->h, b->h) && exactlyEqual (a->frO, b->frO) && exactlyEqual (a->frN, b->frN) && exactlyEqual (a->cCl, b->cCl)
           && exactlyEqual (a->cO, b->cO) && exactlyEqual (a->cN, b->cN) && exactlyEqual (a->cT, b->cT);
}

// The same scene to the bit: the same reflection (the air compared by value, its terms being
// kept in one place that changes).
bool sameScene (const GroundScene& a, const AirTerms& airOfA, const GroundScene& b) noexcept
{
    return a.ground == b.ground && exactlyEqual (a.directMetres, b.directMetres)
           && exactlyEqual (a.sourceHeightMetres, b.sourceHeightMetres) && exactlyEqual (a.listenerHeightMetres, b.listenerHeightMetres)
           && exactlyEqual (a.speedOfSound, b.speedOfSound) && exactlyEqual (a.travelTimeSlope, b.travelTimeSlope)
           && sameAir (a.air == nullptr ? nullptr : &airOfA, b.air);
}
} // namespace

void GroundStage::aim (const GroundScene& scene) noexcept
{
    // A scene that stays (a steady source) keeps its design and its delay: nothing to ramp.
    if (active && rampPosition == rampLength && sameScene (aimed, aimedAir, scene))
        return;
    remember (scene);

    if (! active)
    {
        if (scene.ground == Ground::off)
            return;
        // Turned on: the reflection fades in from silence, reading only what comes from now on.
        restart (scene);
        from = {};
        rampPosition = 0;
        refreshLanes();
        return;
    }

    // The ramp under way ends where it is now.
    const double t = (double) rampPosition / rampLength;
    from.direct += t * (to.direct - from.direct);
    for (int k = 0; k < GroundFitBasis::polePairs; ++k)
    {
        from.re[(size_t) k] += t * (to.re[(size_t) k] - from.re[(size_t) k]);
        from.im[(size_t) k] += t * (to.im[(size_t) k] - from.im[(size_t) k]);
    }
    delayFrom += t * (delayTo - delayFrom);
    design (scene, to, delayTo);
    fadingOut = scene.ground == Ground::off;
    rampPosition = 0;
    refreshLanes();
}

void GroundStage::setReadWeights (double delay) noexcept
{
    readDelay = delay;
    const double whole = std::ceil (delay);
    readBack = (std::int64_t) whole; // from the newest sample back to the first weighted one's neighbour
    const double f = whole - delay;  // the position's fraction past sample (newest - readBack)
    if (readBack < 2)
    {
        // Too close to the newest sample for the cubic: a straight line between the two around it.
        weights[0] = 0.0;
        weights[1] = 1.0 - f;
        weights[2] = f;
        weights[3] = 0.0;
        return;
    }
    // Lagrange's cubic through the samples before, at and two after the position's whole part.
    const double fm1 = f - 1.0, fm2 = f - 2.0, fp1 = f + 1.0;
    weights[0] = -f * fm1 * fm2 / 6.0;
    weights[1] = fp1 * fm1 * fm2 / 2.0;
    weights[2] = -fp1 * f * fm2 / 2.0;
    weights[3] = fp1 * f * fm1 / 6.0;
}

double GroundStage::read (int channel) const noexcept
{
    const auto& r = ring[channel];
    const std::int64_t i = written - 1 - readBack; // the position's whole part
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        sum += weights[k] * (double) r[(size_t) ((i - 1 + k) & mask)];
    return sum;
}

template <int numChannels>
void GroundStage::process (float* const* io, int start, int count) noexcept
{
    samplesSinceAim += count;
    const int end = start + count;
    int j = start;
    for (; j < end && rampPosition < rampLength; ++j)
    {
        ++rampPosition;
        const double t = (double) rampPosition / rampLength;
        const double delay = delayFrom + t * (delayTo - delayFrom);
        for (int c = 0; c < numChannels; ++c)
            ring[c][(size_t) (written & mask)] = io[c][j];
        ++written;

        if (! exactlyEqual (delay, readDelay))
            setReadWeights (delay);
        double in[2] {};
        for (int c = 0; c < numChannels; ++c)
            in[c] = read (c);
        const auto yTo = groundbank::advance (groundbank::input (in[0], in[1]), poles, states, toWeights.lanes);
        const bool ramping = t < 1.0;
        const auto yFrom = ramping ? groundbank::weigh (states, fromWeights.lanes) : yTo;
        for (int c = 0; c < numChannels; ++c)
        {
            const double yNew = toWeights.direct * in[c] + (double) yTo.at (c) + (double) yTo.at (c + 2);
            double y = yNew;
            if (ramping)
            {
                const double yOld = fromWeights.direct * in[c] + (double) yFrom.at (c) + (double) yFrom.at (c + 2);
                y = yOld + t * (yNew - yOld);
            }
            io[c][j] += (float) y;
        }
    }
    if (j < end)
    {
        // The ramp's end, as its last sample reached it.
        const double delay = delayFrom + (delayTo - delayFrom);
        if (! exactlyEqual (delay, readDelay))
            setReadWeights (delay);
        for (; j < end; j += steadyChunk)
            processSteady<numChannels> (io, j, std::min (steadyChunk, end - j));
    }
    // Faded out: off until turned on again.
    if (fadingOut && rampPosition == rampLength)
        active = false;
}

// The same sums as the ramp's last sample, pass by pass: the chunk into the delay line, the
// delayed input read from it, the bank, the output. Writing the chunk before reading it is safe:
// the delay is kept steadyChunk short of the line's length, and a tap past the newest sample
// (the straight-line read's second point at a delay of zero) has a weight of zero either way.
template <int numChannels>
void GroundStage::processSteady (float* const* io, int start, int count) noexcept
{
    const std::int64_t first = written; // the chunk's first frame
    for (int c = 0; c < numChannels; ++c)
        for (int j = 0; j < count; ++j)
            ring[c][(size_t) ((first + j) & mask)] = io[c][start + j];
    written += count;

    // The four taps of frame j are span[j .. j + 3]: the line from the first frame's first tap
    // on, unwrapped.
    double in[maxChannels][steadyChunk] {};
    for (int c = 0; c < numChannels; ++c)
    {
        float span[steadyChunk + 3];
        const std::int64_t firstTap = first - readBack - 1;
        for (int k = 0; k < count + 3; ++k)
            span[k] = ring[c][(size_t) ((firstTap + k) & mask)];
        for (int j = 0; j < count; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += weights[k] * (double) span[j + k];
            in[c][j] = sum;
        }
    }

    alignas (16) float sums[steadyChunk][4];
    groundbank::run (in[0], in[1], count, poles, states, toWeights.lanes, sums);
    for (int c = 0; c < numChannels; ++c)
        for (int j = 0; j < count; ++j)
            io[c][start + j] += (float) (toWeights.direct * in[c][j] + (double) sums[j][c] + (double) sums[j][c + 2]);
}

template void GroundStage::process<0> (float* const*, int, int) noexcept;
template void GroundStage::process<1> (float* const*, int, int) noexcept;
template void GroundStage::process<2> (float* const*, int, int) noexcept;
} // namespace farsound
