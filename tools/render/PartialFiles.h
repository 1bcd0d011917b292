#pragma once

// Outputs being written are partial files beside their targets. When the renderer is
// interrupted (Ctrl-C, SIGTERM, the terminal closing) it removes every one still open and ends
// with the signal's usual status; finished outputs stay.
namespace farsound::render
{
// Registers a partial file (while it is written); returns its slot, or -1 when all are taken.
int registerPartialFile (const char* path) noexcept;
void forgetPartialFile (int slot) noexcept;

// Installs the handlers for SIGINT, SIGTERM and SIGHUP.
void removePartialFilesOnInterrupt() noexcept;
} // namespace farsound::render
