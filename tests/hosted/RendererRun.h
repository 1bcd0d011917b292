#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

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
// A test with a scratch folder of its own, removed afterwards.
class ScratchFolderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File dir;

    void SetUp() override
    {
        dir = folderName.getFile();
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }
};
} // namespace farsound::testing
