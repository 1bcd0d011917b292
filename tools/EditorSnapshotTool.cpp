// Writes a picture of the plug-in window at its default settings:
//   farsound-editor-snapshot OUTPUT.png
// Exit codes: 0 done, 1 the picture could not be written, 2 usage error.

#include "EditorSnapshot.h"

#include <iostream>

namespace
{
const char* const usageText = "usage: farsound-editor-snapshot OUTPUT.png\n"
                              "  Draws the Farsound window at its default settings offscreen (no display\n"
                              "  needed) and writes it to OUTPUT.png.\n"
                              "options:\n"
                              "  --help, -h    print this help and exit\n";

// Every usage problem is reported this way, with exit code 2.
int usageError (const juce::String& message)
{
    std::cerr << "farsound-editor-snapshot: " << message << " (see --help)\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray positional;
    for (int i = 1; i < argc; ++i)
    {
        // Arguments are read in order, so an unknown option before a help flag still fails with
        // code 2, while anything after the help flag is never looked at.
        const auto arg = juce::String::fromUTF8 (argv[i]);
        if (arg == "--help" || arg == "-h")
        {
            std::cout << usageText;
            return 0;
        }
        // Only arguments starting with two dashes count as options; any other argument, including
        // one with a single dash, is taken as the output file name.
        if (arg.startsWith ("--"))
            return usageError ("unknown option " + arg);
        positional.add (arg);
    }
    // Exactly one file name is required, and the message tells an absent name apart from extra
    // ones.
    if (positional.size() != 1)
        return usageError (positional.isEmpty() ? "an OUTPUT.png file is needed"
                                                : "too many arguments: " + positional.joinIntoString (" "));

    // Keeps JUCE's GUI side initialised until main returns, so the window can be drawn offscreen.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative OUTPUT is taken from the working directory, and an absolute one is used as given.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    if (! farsound::writeEditorPng ({}, file))
    {
        std::cerr << "farsound-editor-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    // The full path goes to standard output so callers can find the picture.
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
