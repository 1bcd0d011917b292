#pragma once

#include "editor/RealisedResponse.h"
#include "editor/ResponseGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The response graph as a component in the editor: the graph area with margins for the curves'
// strokes at its top and bottom and the frequency labels centred on its side lines. It designs
// the realised response itself (on the message thread) and keeps it until the values change.
class ResponseGraphView : public juce::Component
{
public:
    static constexpr int sideMargin = 24, edgeMargin = 4;

    // The component's bounds for a graph area.
    static juce::Rectangle<int> boundsFor (juce::Rectangle<int> area) { return area.expanded (sideMargin, edgeMargin); }

    // The values, the level drop and the design and rate to show (repainted only when they change).
    void show (const farsound::DesignInputs& values, float distanceDropDb, farsound::Design design, double sampleRate);

    void paint (juce::Graphics&) override;

private:
    farsound::RealisedResponse realisedResponse;
    farsound::DesignKey shownKey { {}, 48000.0, farsound::Design::classic };
    float dropDb = 0.0f;
    bool shown = false;
};
