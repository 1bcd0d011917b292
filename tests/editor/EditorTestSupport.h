#pragma once

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace testing_support
{
inline juce::Image snapshot (FarsoundAudioProcessorEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

// True when two colours differ by at most tolerance in every channel.
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const int d = juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                              std::abs (actual.getBlue() - expected.getBlue()));
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not near "
                                         << expected.toDisplayString (true);
}

// An opaque colour blended over another as the renderer does it.
inline juce::Colour over (juce::Colour background, juce::Colour top) { return background.overlaidWith (top); }

// Whether a pixel is (mostly) the response curve's cyan.
inline bool isCurveCyan (juce::Colour c) { return c.getGreen() > 150 && c.getBlue() > 150 && c.getRed() < 90; }
} // namespace testing_support
