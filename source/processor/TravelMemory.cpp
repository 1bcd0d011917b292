/*
 * Passes one travel delay between threads through three atomic slots: the message thread makes it
 * into ready, take moves it to held on the audio thread, giveBack moves it to returned, and
 * service deletes it from there.
 */
#include "processor/TravelMemory.h"

#include "dsp/SpeedOfSound.h"

TravelMemory::TravelMemory (std::function<bool()> wanted) : isWanted (std::move (wanted))
{
    startTimer (serviceMilliseconds);
}

TravelMemory::~TravelMemory()
{
    stopTimer();
    release();
}

void TravelMemory::prepare (int numChannels, double sampleRate)
{
    const juce::ScopedLock scope (lock);
    // Dropping every delay first means none sized for an old rate or channel count is reused.
    release();
    channels = numChannels;
    rate = sampleRate;
    if (isWanted())
        ready = new farsound::TravelDelay (channels, rate, farsound::longestTravelSeconds());
}

void TravelMemory::release()
{
    const juce::ScopedLock scope (lock);
    rate = 0.0;
    for (auto* slot : { &ready, &held, &returned })
        delete slot->exchange (nullptr);
}

farsound::TravelDelay* TravelMemory::take() noexcept
{
    auto* delay = ready.exchange (nullptr);
    if (delay != nullptr)
        held = delay;
    return delay;
}

bool TravelMemory::giveBack (farsound::TravelDelay* delay) noexcept
{
    // Only one delay can wait in returned, so a second hand-back is refused and the audio thread
    // keeps it.
    if (returned.load() != nullptr)
        return false;
    held = nullptr;
    returned = delay;
    return true;
}

void TravelMemory::service()
{
    const juce::ScopedLock scope (lock);
    delete returned.exchange (nullptr);

    // Release leaves rate at zero, so nothing is made until prepare runs again.
    const bool wanted = rate > 0.0 && isWanted();
    // A delay in use, or none wanted: one made ready (or made in a race with take) is not needed.
    if (! wanted || held.load() != nullptr)
        delete ready.exchange (nullptr);
    else if (ready.load() == nullptr)
        ready = new farsound::TravelDelay (channels, rate, farsound::longestTravelSeconds());
}
