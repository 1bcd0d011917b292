// processBlock must never allocate, including the redesigns it runs every 63 samples.
// The global allocation functions are replaced here to count allocations made on this thread
// while counting is switched on.

#include "EditorTestSupport.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

namespace
{
// Both are thread_local, so only allocations made on the thread that switched counting on are
// counted; in the second test the editor's work on the main thread never touches the audio
// thread's count.
thread_local bool counting = false;
thread_local long allocations = 0;

// Every replaced operator new comes here. It counts before calling malloc, so a failed request
// still counts. A zero-byte request asks for one byte so that a successful new never gets a null
// pointer, and a null from malloc becomes std::bad_alloc, as the throwing forms require.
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
// The nothrow forms reuse the counting path and turn bad_alloc into nullptr.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
// Every delete form calls std::free, to match the malloc in countedAllocation; the sized forms
// ignore the size.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace testing_support;

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    // Stereo at a usual block size, blocks of a single sample, and mono blocks of 333 samples,
    // which is not a multiple of 63, so redesigns fall at different positions inside the blocks.
    const struct { int channels; int blockSize; } cases[] = { { 2, 512 }, { 2, 1 }, { 1, 333 } };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        // The mono case needs a mono-in, mono-out layout; ASSERT_TRUE ends the test if the
        // processor rejects it.
        if (c.channels == 1)
            ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
        // prepareToPlay runs with counting off, so any allocation it makes is allowed.
        p.prepareToPlay (48000.0, c.blockSize);
        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        juce::MidiBuffer midi;

        long total = 0;
        // Over 400 blocks, (block / 100) % 2 gives 0, 1, 0, 1, so each design runs twice.
        for (int block = 0; block < 400; ++block)
        {
            // Every parameter moves, so the smoothers ramp and every redesign is a new design;
            // the design switches every 100 blocks.
            const float phase = (float) block / 400.0f;
            setParam (p, "distance", 0.05f + 0.9f * phase);
            setParam (p, "temperature", 1.0f - phase);
            setParam (p, "humidity", 0.5f + 0.5f * std::sin (phase * 20.0f));
            setParam (p, "distanceAtt", phase);
            setParam (p, "dryWet", 1.0f - 0.5f * phase);
            setParam (p, "gain", 0.3f + 0.6f * phase);
            setParam (p, "design", (float) ((block / 100) % 2)); // Classic and Precise, switched
            // The input is written with counting still off, so setParam and setSample never add to
            // the count.
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, std::sin (0.01f * (float) (block * c.blockSize + i)));

            // The counter is reset and switched on only around processBlock, so only allocations
            // inside that call are counted.
            allocations = 0;
            counting = true;
            p.processBlock (buffer, midi);
            counting = false;
            total += allocations;
        }
        EXPECT_EQ (total, 0) << c.channels << " channels, blocks of " << c.blockSize;
    }
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesWhileTheEditorRuns)
{
    FarsoundAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    FarsoundAudioProcessorEditor editor (p);

    // These are shared between the two threads, hence atomic.
    std::atomic<bool> running { true };
    std::atomic<long> audioAllocations { 0 }, blocks { 0 };
    // The lambda's own thread_local flag and counter belong to the audio thread.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (long n = 0; running.load(); ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, std::sin (0.01f * (float) (n * 256 + i)));
            allocations = 0;
            counting = true;
            p.processBlock (buffer, midi);
            counting = false;
            audioAllocations += allocations;
            ++blocks;
        }
    });

    // The message thread meanwhile ticks, paints and moves every control.
    for (int round = 0; round < 60; ++round)
    {
        // Each slider gets fmod(0.13 * (round + i), 1), e.g. round 3, slider 2 gives 0.65.
        // sendNotificationSync delivers the change on this thread at once.
        for (int i = 0; i < 6; ++i)
            editor.getSlider (i).setValue (std::fmod (0.13 * (round + i), 1.0), juce::sendNotificationSync);
        // timerCallback is called directly rather than waiting for the timer to fire.
        editor.timerCallback();
        testing_support::snapshot (editor);
        // Pumps messages for about 5 ms per round, which leaves the audio thread time to run
        // blocks.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // The thread is stopped and joined before its totals are read.
    running = false;
    audio.join();
    // Requiring more than 10 blocks keeps a zero count from passing when almost no audio was
    // processed.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (audioAllocations.load(), 0);
}
