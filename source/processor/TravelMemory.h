#pragma once

#include "dsp/TravelDelay.h"

#include <juce_events/juce_events.h>

#include <atomic>

// The travel delay's memory (tens of megabytes) is made and freed on the message thread only:
// a delay made ready is taken by the audio thread when travel is switched on, and handed back
// when it has faded out after travel is switched off. A timer on the message thread makes the
// next one when it is wanted and frees what came back.
class TravelMemory : private juce::Timer
{
public:
    // wanted: whether the plug-in's travel setting asks for a delay (read from any thread).
    explicit TravelMemory (std::function<bool()> wanted);
    ~TravelMemory() override;

    // With the audio stopped: drops every delay and, when one is wanted, makes it ready now.
    void prepare (int numChannels, double sampleRate);
    // With the audio stopped: drops every delay.
    void release();

    // Audio thread: the delay made ready, or null.
    farsound::TravelDelay* take() noexcept;
    // Audio thread: hands a taken delay back; false when the last one has not been freed yet.
    bool giveBack (farsound::TravelDelay* delay) noexcept;

    // Message thread (the timer, or a test): frees what came back and makes a delay when one is
    // wanted and none is ready or in use.
    void service();

    // Whether any delay's memory is held: ready, in use or handed back.
    bool holdsDelay() const noexcept { return ready.load() != nullptr || held.load() != nullptr || returned.load() != nullptr; }

    static constexpr int serviceMilliseconds = 50;

private:
    void timerCallback() override { service(); }

    std::function<bool()> isWanted;
    // prepare, release and service may come from different threads (an LV2 host activates the
    // plug-in on a thread of its own), none of them the audio thread.
    juce::CriticalSection lock;
    int channels = 2;
    double rate = 0.0;
    std::atomic<farsound::TravelDelay*> ready { nullptr }, held { nullptr }, returned { nullptr };

    JUCE_DECLARE_NON_COPYABLE (TravelMemory)
};
