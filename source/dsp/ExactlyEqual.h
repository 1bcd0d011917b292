#pragma once

#include <functional>

namespace farsound
{
// Exact floating-point equality, for cache keys whose values are copied rather than computed:
// the same inputs give the same result, so an unchanged key may skip the work. Written through
// std::equal_to so that the compiler's warning about == on floats stays useful elsewhere.
template <typename T>
constexpr bool exactlyEqual (T a, T b) noexcept
{
    return std::equal_to<T>() (a, b);
}
} // namespace farsound
