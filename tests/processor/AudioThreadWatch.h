#pragma once

// Counts, on the calling thread while watching is switched on, what an audio thread must never
// do: allocate, lock a mutex, or write or sleep through the C library. The global allocation
// functions and those library entry points are replaced in this executable.
namespace audio_thread_watch
{
struct Counts
{
    long allocations = 0;
    long blockingCalls = 0;
    const char* firstBlockingCall = nullptr;
};

// Starts counting on this thread from zero.
void start() noexcept;
// Stops counting on this thread and returns what was counted since start().
Counts stop() noexcept;
} // namespace audio_thread_watch
