#include "GroundBank.h"

namespace farsound::groundbank
{
void run (const double* left, const double* right, int count, const Lanes& poles, Lanes& states, const Lanes& weights,
          float (*sums)[4]) noexcept
{
    // Local copies the sums' stores cannot touch: nothing is read again frame by frame.
    const Lanes p = poles, w = weights;
    Lanes s = states;
    for (int j = 0; j < count; ++j)
        advance (input (left[j], right[j]), p, s, w).store (sums[j]);
    states = s;
}
} // namespace farsound::groundbank
