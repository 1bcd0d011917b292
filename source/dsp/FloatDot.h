#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace farsound
{
// The dot product of two float arrays of n values, four lanes at a time: n is rounded up to a
// multiple of 4, so both arrays must hold that many (the extra values padded with zeros).
inline float dot (const float* a, const float* b, int n) noexcept
{
#if defined(__SSE2__)
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        s0 = _mm_add_ps (s0, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
        s1 = _mm_add_ps (s1, _mm_mul_ps (_mm_loadu_ps (a + i + 4), _mm_loadu_ps (b + i + 4)));
    }
    for (; i < n; i += 4)
        s0 = _mm_add_ps (s0, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_add_ps (s0, s1));
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#else
    float s[4] {};
    for (int i = 0; i < n; i += 4)
        for (int k = 0; k < 4; ++k)
            s[k] += a[i + k] * b[i + k];
    return (s[0] + s[1]) + (s[2] + s[3]);
#endif
}
} // namespace farsound
