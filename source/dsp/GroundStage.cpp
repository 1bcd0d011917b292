#include "GroundStage.h"

#include "FloatLanes.h"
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
    poleLanes = {};
    for (size_t k = 0; k < (size_t) GroundFitBasis::polePairs; ++k)
        for (int c = 0; c < 2; ++c)
        {
            poleLanes.re[k / 2][2 * (k % 2) + (size_t) c] = (float) basis.poles()[k].real();
            poleLanes.im[k / 2][2 * (k % 2) + (size_t) c] = (float) basis.poles()[k].imag();
        }
    std::int64_t length = 4;
    while ((double) length < longestDelaySeconds * rate + 4.0)
        length *= 2;
    mask = length - 1;
    for (auto& r : ring)
        r.assign ((size_t) length, 0.0f);
    restart (GroundScene {});
}

void GroundStage::fill (Lanes& lanes, const GroundReflectionCoefficients& c) const noexcept
{
    lanes = {};
    lanes.direct = c.direct;
    for (size_t k = 0; k < (size_t) GroundFitBasis::polePairs; ++k)
        for (int lane = 0; lane < 2; ++lane)
        {
            lanes.re[k / 2][2 * (k % 2) + (size_t) lane] = (float) (c.re[k] * basis.inputScales()[k]);
            lanes.im[k / 2][2 * (k % 2) + (size_t) lane] = (float) (c.im[k] * basis.inputScales()[k]);
        }
}

void GroundStage::refreshLanes() noexcept
{
    fill (fromLanes, from);
    fill (toLanes, to);
}

void GroundStage::clearMemory() noexcept
{
    for (auto& r : ring)
        std::fill (r.begin(), r.end(), 0.0f);
    written = 0;
    for (int g = 0; g < groups; ++g)
        for (int lane = 0; lane < 4; ++lane)
            stateRe[g][lane] = stateIm[g][lane] = 0.0f;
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
    const double longest = (double) mask - 4.0;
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
    using F = lanes::Four;
    alignas (16) static constexpr float zeros[4] {};
    samplesSinceAim += count;
    for (int j = start; j < start + count; ++j)
    {
        if (rampPosition < rampLength)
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
        alignas (16) const float quad[4] { (float) in[0], (float) in[1], (float) in[0], (float) in[1] };
        const F x = F::load (quad);
        // The states are kept divided by each pole's input scale, whose product the weights carry
        // (Lanes): one multiplication fewer per pole.
        const bool ramping = t < 1.0;
        F yTo = F::load (zeros), yFrom = F::load (zeros);
        for (int g = 0; g < groups; ++g)
        {
            const F pr = F::load (poleLanes.re[g]), pi = F::load (poleLanes.im[g]);
            const F sr = F::load (stateRe[g]), si = F::load (stateIm[g]);
            const F nr = pr * sr - pi * si + x;
            const F ni = pi * sr + pr * si;
            nr.store (stateRe[g]);
            ni.store (stateIm[g]);
            yTo = yTo + F::load (toLanes.re[g]) * nr + F::load (toLanes.im[g]) * ni;
        }
        if (ramping)
            for (int g = 0; g < groups; ++g)
                yFrom = yFrom + F::load (fromLanes.re[g]) * F::load (stateRe[g]) + F::load (fromLanes.im[g]) * F::load (stateIm[g]);
        for (int c = 0; c < numChannels; ++c)
        {
            const double yNew = toLanes.direct * in[c] + (double) yTo.at (c) + (double) yTo.at (c + 2);
            double y = yNew;
            if (ramping)
            {
                const double yOld = fromLanes.direct * in[c] + (double) yFrom.at (c) + (double) yFrom.at (c + 2);
                y = yOld + t * (yNew - yOld);
            }
            io[c][j] += (float) y;
        }
    }
    // Faded out: off until turned on again.
    if (fadingOut && rampPosition == rampLength)
        active = false;
}

template void GroundStage::process<0> (float* const*, int, int) noexcept;
template void GroundStage::process<1> (float* const*, int, int) noexcept;
template void GroundStage::process<2> (float* const*, int, int) noexcept;
} // namespace farsound
