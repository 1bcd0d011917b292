#include "EditorSnapshot.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

namespace farsound
{
juce::Image renderEditorImage (FarsoundAudioProcessor& processor)
{
    FarsoundAudioProcessorEditor editor (processor);
    editor.timerCallback();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool writeEditorPng (FarsoundAudioProcessor& processor, const juce::File& file)
{
    const auto image = renderEditorImage (processor);
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return false;
    return file.replaceWithData (png.getData(), png.getDataSize());
}
} // namespace farsound
