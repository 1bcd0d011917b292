// One full paint of the editor window (1220 x 676, children included), as every 33 ms tick does.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

static void EditorPaint (benchmark::State& state)
{
    FarsoundAudioProcessor processor;
    processor.leftPeak = 0.7f;
    processor.rightPeak = 0.4f;
    FarsoundAudioProcessorEditor editor (processor);
    editor.timerCallback();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
BENCHMARK (EditorPaint)->Unit (benchmark::kMillisecond);
