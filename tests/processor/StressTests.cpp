// A host's audio thread runs processBlock continuously while the message thread opens and
// closes the editor, ticks and paints it, moves parameters through its controls, switches the
// travel time (making and freeing its delay) and saves and restores state. Bounded to a few
// seconds; run under ThreadSanitizer in CI.

#include "EditorTestSupport.h"
#include "ProcessorFixture.h"

#include <thread>

TEST (Concurrency, AudioThreadAlongsideEditorAndState)
{
    FarsoundAudioProcessor p;
    p.prepareToPlay (48000.0, 1024);

    std::atomic<bool> running { true }, allFinite { true };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&] {
        const int sizes[] = { 1, 17, 64, 256, 512, 1000, 3, 1024 };
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        juce::Random r (3);
        for (long n = 0; running.load(); ++n)
        {
            const int size = sizes[n % 8];
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    block.setSample (c, i, r.nextFloat() - 0.5f);
            p.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    if (! std::isfinite (block.getSample (c, i)))
                        allFinite = false;
            ++blocks;
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 3000;
    juce::MemoryBlock state;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        FarsoundAudioProcessorEditor editor (p);
        for (int step = 0; step < 5; ++step)
        {
            editor.timerCallback();
            testing_support::snapshot (editor);
            editor.getSlider (step).setValue (0.05 * (round % 20), juce::sendNotificationSync);
            editor.getLocationChooser().setSelectedId (1 + (round + step) % 16, juce::sendNotificationSync);
            testing_support::setParam (p, "travel", (float) ((round + step) % 3) / 2.0f);
            testing_support::setParam (p, "ground", (float) ((round + step) % 6) / 5.0f);
            p.getTravelMemory().service();
            if (step == 2)
                p.getStateInformation (state);
            if (step == 4)
                p.setStateInformation (state.getData(), (int) state.getSize());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
    }

    running = false;
    audio.join();
    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 100);
}
