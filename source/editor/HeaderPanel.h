#pragma once

#include "dsp/Design.h"
#include "dsp/Travel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <tuple>

// The dark header panel: icon and title, the distance and output figures, the readouts and the
// travel choice's caption. The peak meters and the response graph lie on it, as the editor's
// components of their own.
class HeaderPanel : public juce::Component
{
public:
    // What the header shows: the knobs' values (normalised), the units, the choices and the rate.
    struct Values
    {
        float distance, temperature, humidity, distanceAtt, dryWet, gain, altitude;
        bool metric;
        farsound::Design design;
        farsound::Travel travel;
        double sampleRate;

        auto tied() const
        {
            return std::tie (distance, temperature, humidity, distanceAtt, dryWet, gain, altitude, metric, design, travel, sampleRate);
        }
        bool operator== (const Values& o) const { return tied() == o.tied(); }
    };

    // The values to show (repainted only when they change); where the travel choice's caption
    // goes, in the editor.
    void show (const Values& values);
    void setTravelCaption (juce::Rectangle<int> area) { travelCaption = area; }

    void paint (juce::Graphics&) override;

private:
    Values values {};
    bool shown = false;
    juce::Rectangle<int> travelCaption;
};
