#pragma once

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

// Four floats side by side (in one SSE register where the machine has it): the ground's
// reflection filter runs two of its poles for both channels of a stereo pair in one. Each
// operation is the same IEEE single operation on every lane, so both forms give the same bits.
namespace farsound::lanes
{
#if defined(__SSE2__)
struct Four
{
    __m128 v;

    static Four load (const float* p) noexcept { return { _mm_load_ps (p) }; } // 16-byte aligned
    void store (float* p) const noexcept { _mm_store_ps (p, v); }
    float at (int lane) const noexcept
    {
        alignas (16) float f[4];
        _mm_store_ps (f, v);
        return f[lane];
    }

    friend Four operator+ (Four a, Four b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Four operator- (Four a, Four b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Four operator* (Four a, Four b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
};
#else
struct Four
{
    float f[4];

    static Four load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = f[i];
    }
    float at (int lane) const noexcept { return f[lane]; }

    friend Four operator+ (Four a, Four b) noexcept { return { { a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3] } }; }
    friend Four operator- (Four a, Four b) noexcept { return { { a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3] } }; }
    friend Four operator* (Four a, Four b) noexcept { return { { a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3] } }; }
};
#endif
} // namespace farsound::lanes
