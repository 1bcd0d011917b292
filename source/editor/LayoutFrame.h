#pragma once

#include <juce_graphics/juce_graphics.h>

namespace farsound
{
// The editor's frame: an 18 px margin, a header band of at most 340 px, and four columns under
// it of at most 420 px (the distance), 284 px (the environment), 240 px (the ground) and the
// rest (the level).
struct LayoutFrame
{
    int contentWidth, contentHeight, headerHeight;
    int distanceWidth, environmentWidth, groundWidth, gainWidth;

    static LayoutFrame forSize (int width, int height)
    {
        LayoutFrame f {};
        f.contentWidth = juce::jmax (width - 36, 0);
        f.contentHeight = juce::jmax (height - 36, 0);
        f.headerHeight = juce::jmin (f.contentHeight, 340);
        f.distanceWidth = juce::jmin (f.contentWidth, 420);
        f.environmentWidth = juce::jmin (f.contentWidth - f.distanceWidth, 284);
        f.groundWidth = juce::jmin (f.contentWidth - f.distanceWidth - f.environmentWidth, 240);
        f.gainWidth = f.contentWidth - f.distanceWidth - f.environmentWidth - f.groundWidth;
        return f;
    }

    int columnTop() const { return 18 + headerHeight; }
    int columnHeight() const { return contentHeight - headerHeight; }
    juce::Rectangle<int> header() const { return { 18, 18, contentWidth, headerHeight }; }
    juce::Rectangle<int> distanceColumn() const { return { 18, columnTop(), distanceWidth, columnHeight() }; }
    juce::Rectangle<int> environmentColumn() const { return { 18 + distanceWidth, columnTop(), environmentWidth, columnHeight() }; }
    juce::Rectangle<int> groundColumn() const
    {
        return { 18 + distanceWidth + environmentWidth, columnTop(), groundWidth, columnHeight() };
    }
    juce::Rectangle<int> gainColumn() const
    {
        return { 18 + distanceWidth + environmentWidth + groundWidth, columnTop(), gainWidth, columnHeight() };
    }
};
} // namespace farsound
