// processBlock must never allocate, lock or write, including the redesigns it runs every 63
// samples and the diagnostic tables of designs near 2 km.

#include "AudioThreadWatch.h"
#include "EditorTestSupport.h"
#include "EngineRig.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

using namespace testing_support;

namespace
{
// What processBlock did on this thread that an audio thread must not do.
struct Findings
{
    long allocations = 0, blockingCalls = 0;
    std::string firstBlockingCall;

    void add (const audio_thread_watch::Counts& c)
    {
        allocations += c.allocations;
        if (blockingCalls == 0 && c.firstBlockingCall != nullptr)
            firstBlockingCall = c.firstBlockingCall;
        blockingCalls += c.blockingCalls;
    }
};

void processWatched (FarsoundAudioProcessor& p, juce::AudioBuffer<float>& buffer, Findings& findings)
{
    juce::MidiBuffer midi;
    audio_thread_watch::start();
    p.processBlock (buffer, midi);
    findings.add (audio_thread_watch::stop());
}
} // namespace

// The watch itself: what the tests below must never see, it does see.
TEST (RealtimeSafety, TheWatchSeesWritesLocksAndAllocations)
{
    std::mutex mutex;
    std::ostringstream discard;
    audio_thread_watch::start();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        discard << std::string (100, 'x'); // allocates
    }
    std::fflush (stderr);
    const auto counts = audio_thread_watch::stop();
    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.blockingCalls, 2);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesLocksOrWrites)
{
    const struct
    {
        int channels;
        int blockSize;
    } cases[] = { { 2, 512 }, { 2, 1 }, { 1, 333 } };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        if (c.channels == 1)
            ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
        p.prepareToPlay (48000.0, c.blockSize);
        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        Findings findings;
        for (int block = 0; block < 400; ++block)
        {
            // Every parameter moves, so the smoothers ramp and every redesign is a new design;
            // the design switches every 100 blocks, the travel time every 40 (Off, Doppler,
            // Delay), its memory made and freed between blocks as the message thread would.
            const float phase = (float) block / 400.0f;
            setParam (p, "distance", 0.05f + 0.9f * phase);
            setParam (p, "temperature", 1.0f - phase);
            setParam (p, "humidity", 0.5f + 0.5f * std::sin (phase * 20.0f));
            setParam (p, "distanceAtt", phase);
            setParam (p, "dryWet", 1.0f - 0.5f * phase);
            setParam (p, "gain", 0.3f + 0.6f * phase);
            setParam (p, "altitude", phase);
            setParam (p, "design", (float) ((block / 100) % 2)); // Classic and Precise, switched
            setParam (p, "travel", (float) ((block / 40) % 3) / 2.0f);
            // The ground through its six choices (on and off again), its heights moving.
            setParam (p, "ground", (float) ((block / 30) % 6) / 5.0f);
            setParam (p, "sourceHeight", phase);
            setParam (p, "listenerHeight", 1.0f - phase);
            p.getTravelMemory().service();
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, std::sin (0.01f * (float) (block * c.blockSize + i)));

            processWatched (p, buffer, findings);
        }
        EXPECT_EQ (findings.allocations, 0) << c.channels << " channels, blocks of " << c.blockSize;
        EXPECT_EQ (findings.blockingCalls, 0) << c.channels << " channels, blocks of " << c.blockSize << ": " << findings.firstBlockingCall;
    }
}

// The engine alone, as the Python module and a batch worker drive it: the same moves, the travel
// delay's memory made and freed between blocks by the owner's service.
TEST (RealtimeSafety, TheEngineAloneNeitherAllocatesNorBlocks)
{
    for (int channels : { 2, 1 })
    {
        EngineRig rig;
        rig.prepare (48000.0, channels);
        AudioBlock block (channels, 512);
        Findings findings;
        for (int b = 0; b < 400; ++b)
        {
            const float phase = (float) b / 400.0f;
            rig.set ("distance", 0.05f + 0.9f * phase);
            rig.set ("temperature", 1.0f - phase);
            rig.set ("humidity", 0.5f + 0.5f * std::sin (phase * 20.0f));
            rig.set ("distanceAtt", phase);
            rig.set ("dryWet", 1.0f - 0.5f * phase);
            rig.set ("gain", 0.3f + 0.6f * phase);
            rig.set ("altitude", phase);
            rig.set ("design", (float) ((b / 100) % 2));
            rig.set ("travel", (float) ((b / 40) % 3) / 2.0f);
            rig.set ("ground", (float) ((b / 30) % 6) / 5.0f);
            rig.set ("sourceHeight", phase);
            rig.set ("listenerHeight", 1.0f - phase);
            rig.memory.service();
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 512; ++i)
                    block.setSample (c, i, std::sin (0.01f * (float) (b * 512 + i)));

            audio_thread_watch::start();
            rig.process (block);
            findings.add (audio_thread_watch::stop());
        }
        EXPECT_EQ (findings.allocations, 0) << channels << " channels";
        EXPECT_EQ (findings.blockingCalls, 0) << channels << " channels: " << findings.firstBlockingCall;
    }
}

// Near 2 km every Classic design has a diagnostic table, moving or not; the tables leave the
// audio thread through fixed storage, and a full storage drops them rather than waiting.
TEST (RealtimeSafety, DesignsInTheDiagnosticWindowNeitherWriteNorWait)
{
    CerrCapture tables; // outlives the processor, which writes its last tables when it goes
    FarsoundAudioProcessor p;
    setParam (p, "distance", 0.5f);
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    Findings findings;
    for (int block = 0; block < 600; ++block) // 6.4 s: more tables than the storage holds
    {
        const float phase = (float) block / 600.0f;
        setParam (p, "distance", block < 300 ? 0.495f + 0.01f * phase : 0.5f); // moving, then steady
        setParam (p, "humidity", 0.7f - 0.3f * phase);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, std::sin (0.01f * (float) (block * 512 + i)));
        processWatched (p, buffer, findings);
    }
    EXPECT_EQ (findings.allocations, 0);
    EXPECT_EQ (findings.blockingCalls, 0) << findings.firstBlockingCall;
    EXPECT_GT (tables.tables (p), 0);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesWhileTheEditorRuns)
{
    FarsoundAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    FarsoundAudioProcessorEditor editor (p);

    std::atomic<bool> running { true };
    std::atomic<long> audioAllocations { 0 }, audioBlockingCalls { 0 }, blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (long n = 0; running.load(); ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, std::sin (0.01f * (float) (n * 256 + i)));
            audio_thread_watch::start();
            p.processBlock (buffer, midi);
            const auto counts = audio_thread_watch::stop();
            audioAllocations += counts.allocations;
            audioBlockingCalls += counts.blockingCalls;
            ++blocks;
        }
    });

    // The message thread meanwhile ticks, paints and moves every control.
    for (int round = 0; round < 60; ++round)
    {
        for (int i = 0; i < FarsoundAudioProcessorEditor::numKnobs; ++i)
            editor.getSlider (i).setValue (std::fmod (0.13 * (round + i), 1.0), juce::sendNotificationSync);
        editor.timerCallback();
        testing_support::snapshot (editor);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (audioAllocations.load(), 0);
    EXPECT_EQ (audioBlockingCalls.load(), 0);
}
