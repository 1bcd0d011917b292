// processBlock must never allocate, including the redesigns it runs every 63 samples.
// The global allocation functions are replaced here to count allocations made on this thread
// while counting is switched on.

#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* countedAllocation (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace testing_support;

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    const struct { int channels; int blockSize; } cases[] = { { 2, 512 }, { 2, 1 }, { 1, 333 } };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        if (c.channels == 1)
            ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
        p.prepareToPlay (48000.0, c.blockSize);
        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        juce::MidiBuffer midi;

        long total = 0;
        for (int block = 0; block < 400; ++block)
        {
            // Every parameter moves, so the smoothers ramp and every redesign is a new design.
            const float phase = (float) block / 400.0f;
            setParam (p, "distance", 0.05f + 0.9f * phase);
            setParam (p, "temperature", 1.0f - phase);
            setParam (p, "humidity", 0.5f + 0.5f * std::sin (phase * 20.0f));
            setParam (p, "distanceAtt", phase);
            setParam (p, "dryWet", 1.0f - 0.5f * phase);
            setParam (p, "gain", 0.3f + 0.6f * phase);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, std::sin (0.01f * (float) (block * c.blockSize + i)));

            allocations = 0;
            counting = true;
            p.processBlock (buffer, midi);
            counting = false;
            total += allocations;
        }
        EXPECT_EQ (total, 0) << c.channels << " channels, blocks of " << c.blockSize;
    }
}
