#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The meter box with the left and right peak meters: 18 segments each over -48 .. 0 dB. A
// meter jumps up to a new peak and falls by a fixed factor per tick. Its bounds are the box
// (70 x 138) and a margin, in the editor.
class PeakMeters : public juce::Component
{
public:
    static constexpr float decayPerTick = 0.82f;
    static constexpr int margin = 2;

    // The component's bounds for the meter box.
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> box) { return box.expanded (margin); }

    // Takes the last block's peaks, one tick of the editor's timer.
    void tick (float left, float right);
    float displayPeak (int channel) const noexcept { return channel == 0 ? left : right; }

    void paint (juce::Graphics&) override;

private:
    float left = 0.0f, right = 0.0f;
};
