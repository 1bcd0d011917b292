#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// The hosted plug-in writes its diagnostic tables to the process's standard error. The renderer
// sends that stream to a file (--diagnostics) or to nowhere, and keeps its own messages on the
// standard error it was started with.
namespace farsound::render
{
class DiagnosticsRedirect
{
public:
    DiagnosticsRedirect() = default;
    ~DiagnosticsRedirect(); // puts standard error back
    DiagnosticsRedirect (const DiagnosticsRedirect&) = delete;
    DiagnosticsRedirect& operator= (const DiagnosticsRedirect&) = delete;

    // Points standard error at file (or the null device when file is empty); an error text, or
    // empty on success.
    juce::String redirect (const juce::File& file);
};

// The renderer's messages: the standard error the process was started with.
std::ostream& messagesOut();
// That stream's file descriptor (for a signal handler's note). Any thread.
int messagesDescriptor();
// Whether that stream is a terminal, and its width in columns (80 when it does not say).
bool messagesOnTerminal();
int messagesColumns();
} // namespace farsound::render
