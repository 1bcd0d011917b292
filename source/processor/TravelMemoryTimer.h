#pragma once

#include "dsp/TravelMemory.h"

#include <juce_events/juce_events.h>

// Services the travel delay's memory from the message thread every 50 ms: makes a delay ready
// when travel is switched on and frees one handed back. Made and destroyed on the message thread.
class TravelMemoryTimer : private juce::Timer
{
public:
    static constexpr int serviceMilliseconds = 50;

    explicit TravelMemoryTimer (farsound::TravelMemory& m) : memory (m) { startTimer (serviceMilliseconds); }
    ~TravelMemoryTimer() override { stopTimer(); }

private:
    void timerCallback() override { memory.service(); }

    farsound::TravelMemory& memory;

    JUCE_DECLARE_NON_COPYABLE (TravelMemoryTimer)
};
