// The cascade floors: what 32 sections per channel cost when nothing else happens, written the
// plain way. Sse2Stereo is the floor the processing benchmarks are compared with;
// ScalarOneChannelAfterTheOther is the same arithmetic without SIMD.

#include "CascadeFloor.h"

#include "dsp/PreciseDesign.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <random>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int sections = farsound::maxSections;

farsound::SectionList defaultPreciseSections()
{
    farsound::PreciseDesigner designer;
    designer.prepare (sampleRate);
    farsound::SectionList list;
    designer.designConverged ({ 0.31071383f, 0.625f, 0.7f, 1.0f }, list);
    return list;
}

struct Block
{
    std::vector<float> left, right;
    Block() : left (blockSize), right (blockSize)
    {
        std::mt19937 random (42);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = noise (random);
            right[(size_t) i] = noise (random);
        }
    }
};

#if defined(__SSE2__)
class Sse2Floor
{
public:
    explicit Sse2Floor (const farsound::SectionList& list)
    {
        for (int k = 0; k < sections; ++k)
        {
            const auto& c = list.sections[(size_t) k];
            lanes[k] = { _mm_set1_pd (c.b0), _mm_set1_pd (c.b1), _mm_set1_pd (c.b2), _mm_set1_pd (c.a1),
                         _mm_set1_pd (c.a2), _mm_setzero_pd(),   _mm_setzero_pd() };
        }
    }

    void process (float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            __m128d x = _mm_set_pd ((double) right[i], (double) left[i]);
            for (auto& s : lanes)
            {
                const __m128d y = _mm_add_pd (s.s1, _mm_mul_pd (s.b0, x));
                s.s1 = _mm_add_pd (s.s2, _mm_sub_pd (_mm_mul_pd (s.b1, x), _mm_mul_pd (s.a1, y)));
                s.s2 = _mm_sub_pd (_mm_mul_pd (s.b2, x), _mm_mul_pd (s.a2, y));
                x = y;
            }
            left[i] = (float) _mm_cvtsd_f64 (x);
            right[i] = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (x, x));
        }
    }

private:
    struct Lane
    {
        __m128d b0, b1, b2, a1, a2, s1, s2;
    };
    Lane lanes[sections];
};
#endif

class ScalarFloor
{
public:
    explicit ScalarFloor (const farsound::SectionList& list)
    {
        for (int k = 0; k < sections; ++k)
            for (auto& channel : state)
            {
                const auto& c = list.sections[(size_t) k];
                channel[(size_t) k] = { c.b0, c.b1, c.b2, c.a1, c.a2, 0.0, 0.0 };
            }
    }

    void process (float* left, float* right, int n) noexcept
    {
        float* channels[2] = { left, right };
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                double x = channels[c][i];
                for (auto& s : state[(size_t) c])
                {
                    const double y = s.s1 + s.b0 * x;
                    s.s1 = s.s2 + (s.b1 * x - s.a1 * y);
                    s.s2 = s.b2 * x - s.a2 * y;
                    x = y;
                }
                channels[c][i] = (float) x;
            }
    }

private:
    struct Section
    {
        double b0, b1, b2, a1, a2, s1, s2;
    };
    std::array<std::array<Section, sections>, 2> state {};
};

#if defined(__SSE2__)
using Floor = Sse2Floor;
#else
using Floor = ScalarFloor;
#endif

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

template <typename Kernel>
void runFloor (benchmark::State& state)
{
    Kernel kernel (defaultPreciseSections());
    const Block input;
    Block block;
    for (auto _ : state)
    {
        std::copy (input.left.begin(), input.left.end(), block.left.begin());
        std::copy (input.right.begin(), input.right.end(), block.right.begin());
        kernel.process (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
        benchmark::DoNotOptimize (block.right.data());
    }
    state.counters["core_%"] = benchmark::Counter (blockSize / sampleRate / 100.0,
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

namespace benchmarks
{
double floorSecondsPerFrame()
{
    // The median of nine runs of 200 blocks each (about 2 s of audio each), taken once.
    static const double seconds = [] {
        Floor kernel (defaultPreciseSections());
        const Block input;
        Block block;
        std::array<double, 9> runs {};
        for (auto& r : runs)
        {
            const double start = threadSeconds();
            for (int b = 0; b < 200; ++b)
            {
                std::copy (input.left.begin(), input.left.end(), block.left.begin());
                std::copy (input.right.begin(), input.right.end(), block.right.begin());
                kernel.process (block.left.data(), block.right.data(), blockSize);
                benchmark::DoNotOptimize (block.left.data());
            }
            r = (threadSeconds() - start) / (200.0 * blockSize);
        }
        std::sort (runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}
} // namespace benchmarks

enum class FloorKind
{
    sse2Stereo,
    scalarOneChannelAfterTheOther
};

static void CascadeFloor (benchmark::State& state, FloorKind kind)
{
    if (kind == FloorKind::scalarOneChannelAfterTheOther)
        runFloor<ScalarFloor> (state);
    else
        runFloor<Floor> (state);
}
// Where SSE2 is missing, Sse2Stereo measures the scalar floor, which is then the reference.
BENCHMARK_CAPTURE (CascadeFloor, Sse2Stereo, FloorKind::sse2Stereo)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (CascadeFloor, ScalarOneChannelAfterTheOther, FloorKind::scalarOneChannelAfterTheOther)->Unit (benchmark::kMicrosecond);
