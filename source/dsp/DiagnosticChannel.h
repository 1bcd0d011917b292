#pragma once

#include "DiagnosticTable.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Carries diagnostic tables from the audio thread to the standard error stream without the audio
// thread ever writing, locking or allocating: tables go into fixed storage (a single-producer
// ring), and one writer thread shared by every channel of the process writes them out every few
// milliseconds. When the storage is full a table is dropped and counted; the writer then says
// how many, in one line after the tables it wrote.
namespace farsound
{
class DiagnosticWriter;

class DiagnosticChannel
{
public:
    static constexpr int capacity = 128;

    DiagnosticChannel();
    ~DiagnosticChannel(); // writes what is still pending

    // Allocates the storage and joins the shared writer thread (not on the audio thread;
    // idempotent). Without the writer thread, only writePending() writes.
    void open (bool withWriterThread = true);
    bool isOpen() const noexcept { return slots != nullptr; }

    // Audio thread. A free table to fill and then publish with commitTable(), or null when the
    // channel is not open or its storage is full (the table then counts as dropped).
    DiagnosticTable* beginTable() noexcept;
    bool isFull() const noexcept;
    void commitTable() noexcept;

    // Writes every pending table now, from the calling thread (never the real-time audio thread:
    // tests, tools, an offline render that must not drop tables).
    void writePending();

private:
    friend class DiagnosticWriter;
    // The consumer's side; the writer serialises its callers.
    void writeTo (std::ostream& out);

    std::unique_ptr<DiagnosticTable[]> slots;
    std::atomic<std::uint32_t> written { 0 }, read { 0 }; // counts of tables committed and taken
    std::atomic<std::uint64_t> dropped { 0 };
    DiagnosticWriter* writer = nullptr; // shared by every channel of the process
};
} // namespace farsound
