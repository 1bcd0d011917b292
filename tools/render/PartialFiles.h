#pragma once

#include <string>
#include <vector>

// Outputs being written are partial files beside their targets. When the renderer is
// interrupted (Ctrl-C, Ctrl-\, SIGTERM, the terminal closing) it removes every one still open,
// says which outputs were finished, and ends with the signal's usual status; finished outputs
// stay.
namespace farsound::render
{
// Registers a partial file (while it is written); returns its slot, or -1 when all are taken.
int registerPartialFile (const char* path) noexcept;
void forgetPartialFile (int slot) noexcept;

// Installs the handlers for SIGINT, SIGQUIT, SIGTERM and SIGHUP.
void removePartialFilesOnInterrupt() noexcept;

// The run's outputs in order, for the note an interrupt writes to descriptor: "interrupted; 1 of
// 4 outputs finished:" and their names; after a line break when a progress line is showing.
// Main thread, once, before the outputs render.
void noteOutputsOnInterrupt (std::vector<std::string> names, int descriptor, bool progressLine);
// The output of that index is finished (in place, or written whole to standard output). Any thread.
void outputFinished (size_t index) noexcept;
} // namespace farsound::render
