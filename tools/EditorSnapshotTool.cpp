// Writes a picture of the plug-in window at its default settings:
//   farsound-editor-snapshot OUTPUT.png

#include "processor/PluginProcessor.h"
#include "EditorSnapshot.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: farsound-editor-snapshot OUTPUT.png\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FarsoundAudioProcessor processor;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! farsound::writeEditorPng (processor, file))
    {
        std::cerr << "farsound-editor-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    std::cout << file.getFullPathName() << "\n";
    return 0;
}
