#include "PartialFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace farsound::render
{
namespace
{
// Fixed storage: the signal handler may only read it and call unlink().
constexpr int slotCount = 64;
constexpr size_t pathCapacity = 4096;
char paths[slotCount][pathCapacity];
enum SlotState
{
    free,
    filling,
    ready
};
std::atomic<int> states[slotCount];

void onInterrupt (int signal)
{
    for (int i = 0; i < slotCount; ++i)
        if (states[i].load() == ready)
            ::unlink (paths[i]);
    // The usual status: end as the signal would have ended the process.
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}
} // namespace

int registerPartialFile (const char* path) noexcept
{
    if (std::strlen (path) >= pathCapacity)
        return -1;
    for (int i = 0; i < slotCount; ++i)
    {
        // Claimed, filled, then published: the handler never sees a half-written path.
        int expected = free;
        if (states[i].compare_exchange_strong (expected, filling))
        {
            std::strcpy (paths[i], path);
            states[i].store (ready);
            return i;
        }
    }
    return -1;
}

void forgetPartialFile (int slot) noexcept
{
    if (slot < 0 || slot >= slotCount)
        return;
    states[slot].store (free);
}

void removePartialFilesOnInterrupt() noexcept
{
    struct sigaction action
    {};
    action.sa_handler = onInterrupt;
    sigemptyset (&action.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signal, &action, nullptr);
}
} // namespace farsound::render
