#include "TravelMemory.h"

#include "SpeedOfSound.h"

#include <new>

namespace farsound
{
namespace
{
// A delay for the longest travel time, or null when the memory cannot be had (163 MB at 192 kHz
// in stereo): travel then stays off rather than taking the host down.
TravelDelay* makeDelay (int channels, double rate)
{
    try
    {
        return new TravelDelay (channels, rate, longestTravelSeconds());
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace

TravelMemory::TravelMemory (std::function<bool()> wanted) : isWanted (std::move (wanted)) {}

TravelMemory::~TravelMemory() { release(); }

void TravelMemory::prepare (int numChannels, double sampleRate)
{
    const std::lock_guard<std::mutex> scope (lock);
    releaseLocked();
    channels = numChannels;
    rate = sampleRate;
    if (isWanted())
        ready = makeDelay (channels, rate);
}

void TravelMemory::release()
{
    const std::lock_guard<std::mutex> scope (lock);
    releaseLocked();
}

void TravelMemory::releaseLocked()
{
    rate = 0.0;
    for (auto* slot : { &ready, &held, &returned })
        delete slot->exchange (nullptr);
}

TravelDelay* TravelMemory::take() noexcept
{
    auto* delay = ready.exchange (nullptr);
    if (delay != nullptr)
        held = delay;
    return delay;
}

bool TravelMemory::giveBack (TravelDelay* delay) noexcept
{
    if (returned.load() != nullptr)
        return false;
    held = nullptr;
    returned = delay;
    return true;
}

void TravelMemory::service()
{
    const std::lock_guard<std::mutex> scope (lock);
    delete returned.exchange (nullptr);

    const bool wanted = rate > 0.0 && isWanted();
    // A delay in use, or none wanted: one made ready (or made in a race with take) is not needed.
    if (! wanted || held.load() != nullptr)
        delete ready.exchange (nullptr);
    else if (ready.load() == nullptr)
        ready = makeDelay (channels, rate);
}
} // namespace farsound
