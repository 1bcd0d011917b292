#pragma once

#include "TravelDelay.h"

#include <atomic>
#include <functional>
#include <mutex>

// The travel delay's memory (tens of megabytes) is made and freed off the audio thread only: a
// delay made ready is taken by the audio thread when travel is switched on, and handed back when
// it has faded out after travel is switched off. Whoever owns it calls service() now and then
// (the plug-in from a message-thread timer) to make the next one when it is wanted and to free
// what came back.
namespace farsound
{
class TravelMemory
{
public:
    // wanted: whether the travel setting asks for a delay (read from any thread but the audio one).
    explicit TravelMemory (std::function<bool()> wanted);
    ~TravelMemory();
    TravelMemory (const TravelMemory&) = delete;
    TravelMemory& operator= (const TravelMemory&) = delete;

    // With the audio stopped: drops every delay and, when one is wanted, makes it ready now.
    void prepare (int numChannels, double sampleRate);
    // With the audio stopped: drops every delay.
    void release();

    // Audio thread: the delay made ready, or null.
    TravelDelay* take() noexcept;
    // Audio thread: hands a taken delay back; false when the last one has not been freed yet.
    bool giveBack (TravelDelay* delay) noexcept;

    // Any thread but the audio one: frees what came back and makes a delay when one is wanted and
    // none is ready or in use.
    void service();

    // Any thread: whether any delay's memory is held, ready, in use or handed back.
    bool holdsDelay() const noexcept { return ready.load() != nullptr || held.load() != nullptr || returned.load() != nullptr; }

private:
    void releaseLocked();

    std::function<bool()> isWanted;
    // prepare, release and service may come from different threads (an LV2 host activates the
    // plug-in on a thread of its own), none of them the audio thread.
    std::mutex lock;
    int channels = 2;
    double rate = 0.0;
    std::atomic<TravelDelay*> ready { nullptr }, held { nullptr }, returned { nullptr };
};
} // namespace farsound
