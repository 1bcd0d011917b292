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

// dot (k, x[c], n) for each of the channels (1 or 2) with the kernel k = a + t (b - a) made
// as it is used instead of stored first: the same lanes and the same order of operations as
// blending into k and calling dot, so the same bits, with one pass over a and b for both
// channels.
inline void blendedDots (const float* a, const float* b, float t, const float* const* x, int channels, int n, float* out) noexcept
{
#if defined(__SSE2__)
    const __m128 tt = _mm_set1_ps (t);
    auto kernel = [&] (int i) {
        const __m128 lo = _mm_loadu_ps (a + i);
        return _mm_add_ps (lo, _mm_mul_ps (tt, _mm_sub_ps (_mm_loadu_ps (b + i), lo)));
    };
    auto finish = [] (__m128 s0, __m128 s1) {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, _mm_add_ps (s0, s1));
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    };
    if (channels == 2)
    {
        __m128 p0 = _mm_setzero_ps(), p1 = _mm_setzero_ps(), q0 = _mm_setzero_ps(), q1 = _mm_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const __m128 k0 = kernel (i), k1 = kernel (i + 4);
            p0 = _mm_add_ps (p0, _mm_mul_ps (k0, _mm_loadu_ps (x[0] + i)));
            p1 = _mm_add_ps (p1, _mm_mul_ps (k1, _mm_loadu_ps (x[0] + i + 4)));
            q0 = _mm_add_ps (q0, _mm_mul_ps (k0, _mm_loadu_ps (x[1] + i)));
            q1 = _mm_add_ps (q1, _mm_mul_ps (k1, _mm_loadu_ps (x[1] + i + 4)));
        }
        for (; i < n; i += 4)
        {
            const __m128 k0 = kernel (i);
            p0 = _mm_add_ps (p0, _mm_mul_ps (k0, _mm_loadu_ps (x[0] + i)));
            q0 = _mm_add_ps (q0, _mm_mul_ps (k0, _mm_loadu_ps (x[1] + i)));
        }
        out[0] = finish (p0, p1);
        out[1] = finish (q0, q1);
        return;
    }
    for (int c = 0; c < channels; ++c)
    {
        __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps();
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            s0 = _mm_add_ps (s0, _mm_mul_ps (kernel (i), _mm_loadu_ps (x[c] + i)));
            s1 = _mm_add_ps (s1, _mm_mul_ps (kernel (i + 4), _mm_loadu_ps (x[c] + i + 4)));
        }
        for (; i < n; i += 4)
            s0 = _mm_add_ps (s0, _mm_mul_ps (kernel (i), _mm_loadu_ps (x[c] + i)));
        out[c] = finish (s0, s1);
    }
#else
    for (int c = 0; c < channels; ++c)
    {
        float s[4] {};
        for (int i = 0; i < n; i += 4)
            for (int k = 0; k < 4; ++k)
                s[k] += (a[i + k] + t * (b[i + k] - a[i + k])) * x[c][i + k];
        out[c] = (s[0] + s[1]) + (s[2] + s[3]);
    }
#endif
}
} // namespace farsound
