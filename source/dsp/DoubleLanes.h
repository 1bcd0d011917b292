#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// One double, or two side by side (in one SSE2 register where the machine has SSE2, which every
// x86-64 machine has): the running cascade keeps both channels of a stereo pair in one, the
// Precise design two columns of its normal equations. Each operation is the same IEEE double
// operation on every lane, so all forms give the same results bit for bit.
namespace farsound::lanes
{
struct One
{
    static constexpr int width = 1;
    double v;

    static One load (const double* p) noexcept { return { *p }; }
    void store (double* p) const noexcept { *p = v; }
    static One broadcast (double x) noexcept { return { x }; }
    static One ofValues (const double* values) noexcept { return { values[0] }; }
    double at (int) const noexcept { return v; }

    friend One operator+ (One a, One b) noexcept { return { a.v + b.v }; }
    friend One operator- (One a, One b) noexcept { return { a.v - b.v }; }
    friend One operator* (One a, One b) noexcept { return { a.v * b.v }; }
    // Rounded to single precision and back: what a section hands to the next. Through the
    // conversion instructions where there is SSE2: GCC 12's SLP vectoriser drops two such casts
    // of a plain double that it puts side by side, rounding neither.
    friend One toSingle (One a) noexcept
    {
#if defined(__SSE2__)
        const __m128d d = _mm_set_sd (a.v);
        return { _mm_cvtsd_f64 (_mm_cvtss_sd (d, _mm_cvtsd_ss (_mm_setzero_ps(), d))) };
#else
        return { (double) (float) a.v };
#endif
    }
};

#if defined(__SSE2__)
struct Two
{
    static constexpr int width = 2;
    __m128d v;

    static Two load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    static Two broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Two ofValues (const double* values) noexcept { return load (values); }
    double at (int c) const noexcept { return c == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend Two operator+ (Two a, Two b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Two operator- (Two a, Two b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Two operator* (Two a, Two b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend Two toSingle (Two a) noexcept { return { _mm_cvtps_pd (_mm_cvtpd_ps (a.v)) }; }
};
#else
struct Two
{
    static constexpr int width = 2;
    double l, r;

    static Two load (const double* p) noexcept { return { p[0], p[1] }; }
    void store (double* p) const noexcept
    {
        p[0] = l;
        p[1] = r;
    }
    static Two broadcast (double x) noexcept { return { x, x }; }
    static Two ofValues (const double* values) noexcept { return load (values); }
    double at (int c) const noexcept { return c == 0 ? l : r; }

    friend Two operator+ (Two a, Two b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend Two operator- (Two a, Two b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend Two operator* (Two a, Two b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend Two toSingle (Two a) noexcept { return { (double) (float) a.l, (double) (float) a.r }; }
};
#endif
} // namespace farsound::lanes
