#include "DiagnosticChannel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace farsound
{
// One thread per process (per loaded copy of this code), alive while any channel is open: it
// wakes every 10 ms and writes what the channels hold. Its mutex also serialises the channels'
// consumers.
class DiagnosticWriter
{
public:
    // The writer, made by its first user and deleted by its last. The bookkeeping has no
    // destructor to run at exit or when a host unloads the plug-in, so the order in which a
    // host destroys instances and unloads modules does not matter.
    static DiagnosticWriter* acquire();
    static void release();

    DiagnosticWriter() : thread ([this] { run(); }) {}

    ~DiagnosticWriter()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    void add (DiagnosticChannel& channel)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        channels.push_back (&channel);
    }

    void remove (DiagnosticChannel& channel)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        channel.writeTo (std::cerr);
        channels.erase (std::remove (channels.begin(), channels.end(), &channel), channels.end());
    }

    void write (DiagnosticChannel& channel)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        channel.writeTo (std::cerr);
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return stopping; }))
            for (auto* channel : channels)
                channel->writeTo (std::cerr);
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<DiagnosticChannel*> channels;
    std::thread thread; // last: starts once the members above exist
};

namespace
{
std::mutex lifetime; // trivially destructible
DiagnosticWriter* sharedWriter = nullptr;
int users = 0;
} // namespace

DiagnosticWriter* DiagnosticWriter::acquire()
{
    const std::lock_guard<std::mutex> lock (lifetime);
    if (users++ == 0)
        sharedWriter = new DiagnosticWriter();
    return sharedWriter;
}

void DiagnosticWriter::release()
{
    DiagnosticWriter* last = nullptr;
    {
        const std::lock_guard<std::mutex> lock (lifetime);
        if (--users == 0)
            std::swap (last, sharedWriter);
    }
    delete last; // joins its thread
}

DiagnosticChannel::DiagnosticChannel() = default;

DiagnosticChannel::~DiagnosticChannel()
{
    if (writer != nullptr)
    {
        writer->remove (*this);
        DiagnosticWriter::release();
    }
    else if (isOpen())
        writeTo (std::cerr);
}

void DiagnosticChannel::open (bool withWriterThread)
{
    if (isOpen())
        return;
    slots = std::make_unique<DiagnosticTable[]> ((size_t) capacity);
    if (withWriterThread)
    {
        writer = DiagnosticWriter::acquire();
        writer->add (*this);
    }
}

bool DiagnosticChannel::isFull() const noexcept
{
    return written.load (std::memory_order_relaxed) - read.load (std::memory_order_acquire) >= (std::uint32_t) capacity;
}

DiagnosticTable* DiagnosticChannel::beginTable() noexcept
{
    if (! isOpen())
        return nullptr;
    if (isFull())
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return nullptr;
    }
    return &slots[written.load (std::memory_order_relaxed) % capacity];
}

void DiagnosticChannel::commitTable() noexcept { written.store (written.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

void DiagnosticChannel::writePending()
{
    if (writer != nullptr)
        writer->write (*this);
    else if (isOpen())
        writeTo (std::cerr);
}

void DiagnosticChannel::writeTo (std::ostream& out)
{
    const auto end = written.load (std::memory_order_acquire);
    auto r = read.load (std::memory_order_relaxed);
    if (r == end && dropped.load (std::memory_order_relaxed) == 0)
        return;

    // The tables are formatted apart and written in one piece, so the shared stream's format
    // settings are left alone and nobody else's lines land inside a table.
    std::ostringstream text;
    for (; r != end; ++r)
    {
        writeDiagnosticTable (text, slots[r % capacity]);
        read.store (r + 1, std::memory_order_release);
    }
    if (const auto lost = dropped.exchange (0, std::memory_order_relaxed); lost > 0)
        text << "(" << lost << " diagnostic table" << (lost == 1 ? "" : "s") << " dropped)\n";
    out << text.str() << std::flush;
}
} // namespace farsound
