#pragma once

#include "editor/RealisedResponse.h"
#include "editor/ResponseGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The response graph as a component in the editor: the graph area with margins for the curves'
// strokes at its top, the frequency labels centred on its side lines and the -30 dB label under
// its bottom. It designs the realised response itself (on the message thread) and keeps it until
// the values change.
class ResponseGraphView : public juce::Component
{
public:
    static constexpr int sideMargin = 24, topMargin = 4, bottomMargin = 16;

    // The component's bounds for a graph area, and the area in them.
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> area)
    {
        return area.expanded (sideMargin, 0).withTop (area.getY() - topMargin).withBottom (area.getBottom() + bottomMargin);
    }
    static juce::Rectangle<int> areaIn (juce::Rectangle<int> bounds)
    {
        return bounds.reduced (sideMargin, 0).withTrimmedTop (topMargin).withTrimmedBottom (bottomMargin);
    }

    // The values, the level drop and the design and rate to show (repainted only when they change).
    void show (const farsound::DesignInputs& values, float distanceDropDb, farsound::Design design, double sampleRate,
               const farsound::GroundSetting& ground = {});

    void paint (juce::Graphics&) override;

private:
    farsound::RealisedResponse realisedResponse;
    farsound::DesignKey shownKey { {}, 48000.0, farsound::Design::classic };
    farsound::GroundSetting shownGround;
    float dropDb = 0.0f;
    bool shown = false;
};
