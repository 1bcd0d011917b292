#include "PartialFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <memory>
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

// The run's outputs, filled before they render; afterwards the handler only reads the names.
// Never destroyed: a signal may come while the program's statics are torn down.
struct Outputs
{
    std::vector<std::string> names;
    std::unique_ptr<std::atomic<bool>[]> finished;
    int descriptor = -1;
    bool progressLine = false;
};
Outputs& outputs = *new Outputs;
std::atomic<bool> outputsNoted { false };

void writeText (int fd, const char* text)
{
    for (size_t left = std::strlen (text); left > 0;)
    {
        const auto n = ::write (fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= (size_t) n;
    }
}

void writeNumber (int fd, size_t number)
{
    char digits[24];
    size_t at = sizeof digits - 1;
    digits[at] = '\0';
    do
        digits[--at] = (char) ('0' + number % 10);
    while ((number /= 10) > 0 && at > 0);
    writeText (fd, digits + at);
}

// Only what a signal handler may call: write() of text already in memory.
void reportFinishedOutputs()
{
    if (! outputsNoted.load())
        return;
    const int fd = outputs.descriptor;
    size_t done = 0;
    for (size_t i = 0; i < outputs.names.size(); ++i)
        done += outputs.finished[i].load() ? 1 : 0;
    writeText (fd, outputs.progressLine ? "\nfarsound-render: interrupted; " : "farsound-render: interrupted; ");
    writeNumber (fd, done);
    writeText (fd, " of ");
    writeNumber (fd, outputs.names.size());
    writeText (fd, outputs.names.size() == 1 ? " output finished" : " outputs finished");
    writeText (fd, done > 0 ? ":\n" : "\n");
    for (size_t i = 0; i < outputs.names.size(); ++i)
        if (outputs.finished[i].load())
        {
            writeText (fd, "  ");
            writeText (fd, outputs.names[i].c_str());
            writeText (fd, "\n");
        }
}

void onInterrupt (int signal)
{
    for (int i = 0; i < slotCount; ++i)
        if (states[i].load() == ready)
            ::unlink (paths[i]);
    reportFinishedOutputs();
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
    for (int signal : { SIGINT, SIGQUIT, SIGTERM, SIGHUP })
        sigaction (signal, &action, nullptr);
}

void noteOutputsOnInterrupt (std::vector<std::string> names, int descriptor, bool progressLine)
{
    if (outputsNoted.load())
        return;
    outputs.finished = std::make_unique<std::atomic<bool>[]> (names.size());
    for (size_t i = 0; i < names.size(); ++i)
        outputs.finished[i].store (false);
    outputs.names = std::move (names);
    outputs.descriptor = descriptor;
    outputs.progressLine = progressLine;
    outputsNoted.store (true);
}

void outputFinished (size_t index) noexcept
{
    if (outputsNoted.load() && index < outputs.names.size())
        outputs.finished[index].store (true);
}
} // namespace farsound::render
