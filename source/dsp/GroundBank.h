#pragma once

#include "FloatLanes.h"
#include "GroundFitBasis.h"

// The ground reflection's filter bank (GroundFitBasis) as it runs: two poles for both channels of
// a stereo pair in four single-precision lanes, pole pairs 2g and 2g + 1 of group g as
// (pole 2g: left, right; pole 2g + 1: left, right). The states are kept divided by each pole's
// input scale, which the weights carry: one multiplication fewer per pole.
namespace farsound::groundbank
{
constexpr int groups = (GroundFitBasis::polePairs + 1) / 2;

// Per group, a value for each of its four lanes, laid out ready to load.
struct Lanes
{
    alignas (16) float re[groups][4] {};
    alignas (16) float im[groups][4] {};
};

// Any thread: pole pair k's value in both of its lanes (left and right).
inline void place (Lanes& lanes, int k, float re, float im) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        lanes.re[k / 2][2 * (k % 2) + channel] = re;
        lanes.im[k / 2][2 * (k % 2) + channel] = im;
    }
}

// Audio thread: both channels' inputs in the bank's lanes, (left, right, left, right).
inline lanes::Four input (double left, double right) noexcept
{
    alignas (16) const float quad[4] { (float) left, (float) right, (float) left, (float) right };
    return lanes::Four::load (quad);
}

// Audio thread: one step of the bank for the input x (both channels, twice): each pole's state advances and
// the weighted sum of the new states is returned, one partial sum per lane.
inline lanes::Four advance (lanes::Four x, const Lanes& poles, Lanes& states, const Lanes& weights) noexcept
{
    using F = lanes::Four;
    alignas (16) static constexpr float zeros[4] {};
    F y = F::load (zeros);
    for (int g = 0; g < groups; ++g)
    {
        const F pr = F::load (poles.re[g]), pi = F::load (poles.im[g]);
        const F sr = F::load (states.re[g]), si = F::load (states.im[g]);
        const F nr = pr * sr - pi * si + x;
        const F ni = pi * sr + pr * si;
        nr.store (states.re[g]);
        ni.store (states.im[g]);
        y = y + F::load (weights.re[g]) * nr + F::load (weights.im[g]) * ni;
    }
    return y;
}

// Audio thread: the weighted sum of the states as they are, one partial sum per lane.
inline lanes::Four weigh (const Lanes& states, const Lanes& weights) noexcept
{
    using F = lanes::Four;
    alignas (16) static constexpr float zeros[4] {};
    F y = F::load (zeros);
    for (int g = 0; g < groups; ++g)
        y = y + F::load (weights.re[g]) * F::load (states.re[g]) + F::load (weights.im[g]) * F::load (states.im[g]);
    return y;
}

// Audio thread: steps the bank through count frames of input (left[j], right[j]), writing each
// frame's partial sums to sums[j].
void run (const double* left, const double* right, int count, const Lanes& poles, Lanes& states, const Lanes& weights,
          float (*sums)[4]) noexcept;
} // namespace farsound::groundbank
