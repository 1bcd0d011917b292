#pragma once

#include "dsp/ParameterTable.h"
#include "editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <tuple>

// The dark header panel: icon and title, the distance and output figures, the readouts and the
// travel choice's caption. The peak meters and the response graph lie on it, as the editor's
// components of their own.
class HeaderPanel : public juce::Component
{
public:
    // What the header shows: every parameter's value (normalised), the units and the rate.
    struct Values
    {
        farsound::ParameterValues parameters;
        farsound::Units units;
        double sampleRate;

        auto tied() const { return std::tie (parameters, units, sampleRate); }
        bool operator== (const Values& o) const { return tied() == o.tied(); }
    };

    // The values to show (repainted only when they change); the readouts and where the travel
    // choice's caption goes, from the editor's layout.
    void show (const Values& values);
    void setReadouts (const farsound::EditorLayout::Readouts& list) { readouts = list; }
    void setTravelCaption (juce::Rectangle<int> area) { travelCaption = area; }

    void paint (juce::Graphics&) override;

private:
    Values values {};
    bool shown = false;
    farsound::EditorLayout::Readouts readouts {};
    juce::Rectangle<int> travelCaption;
};
