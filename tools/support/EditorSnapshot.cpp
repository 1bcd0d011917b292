/*
 * Builds a fresh processor with each parameter set in parameterRows order and the meters' peaks,
 * opens its editor, runs one timer tick and snapshots its bounds at scale 1. writeEditorPng
 * encodes to memory first, so the file is replaced only after encoding succeeds.
 */
#include "EditorSnapshot.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

namespace farsound
{
juce::Image renderEditorImage (const WindowSettings& settings)
{
    FarsoundAudioProcessor processor;
    for (size_t i = 0; i < settings.values.size(); ++i)
        processor.apvts.getParameter (parameterRows()[i].id)->setValueNotifyingHost (settings.values[i]);
    processor.leftPeak = settings.leftPeak;
    processor.rightPeak = settings.rightPeak;
    FarsoundAudioProcessorEditor editor (processor);
    editor.timerCallback();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool writeEditorPng (const WindowSettings& settings, const juce::File& file)
{
    const auto image = renderEditorImage (settings);
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return false;
    return file.replaceWithData (png.getData(), png.getDataSize());
}
} // namespace farsound
