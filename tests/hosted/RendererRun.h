#pragma once

#include <juce_core/juce_core.h>

// farsound-render run as a user runs it: its exit code and what it printed.
namespace farsound::testing
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr
};

inline Run runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

inline Run runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { FARSOUND_RENDER_EXE };
    command.addArray (args);
    return runCommand (command);
}

// A shell command line with the renderer as "$R", for pipes and redirections; what it prints on
// standard error.
inline Run runPiped (const juce::String& script)
{
    return runCommand ({ "/bin/sh", "-c", "R='" + juce::String (FARSOUND_RENDER_EXE) + "'; " + script });
}
} // namespace farsound::testing
