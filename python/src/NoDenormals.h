#pragma once

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

// Flushes denormals to zero while in scope, as a plug-in host's audio callback has it (the
// plug-in processes every block so), so the module computes the same samples. Any thread.
namespace farsound::python
{
class NoDenormals
{
public:
#if defined(__SSE__) || defined(__x86_64__)
    NoDenormals() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~NoDenormals() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#elif defined(__aarch64__)
    NoDenormals() noexcept
    {
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        asm volatile("msr fpcr, %0" : : "r"(saved | (1ull << 24)));
    }
    ~NoDenormals() { asm volatile("msr fpcr, %0" : : "r"(saved)); }

private:
    unsigned long long saved;
#endif
    NoDenormals (const NoDenormals&) = delete;
    NoDenormals& operator= (const NoDenormals&) = delete;
};
} // namespace farsound::python
