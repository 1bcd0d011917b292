#pragma once

#include "dsp/ParameterTable.h"
#include "processor/EditorFeed.h"
#include "editor/FarsoundLookAndFeel.h"
#include "editor/HeaderPanel.h"
#include "editor/PeakMeters.h"
#include "editor/ResponseGraphView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The plug-in window: a header panel with figures, meters and the response graph, and four
// columns of knobs (distance; environment with the location presets; ground with its surface;
// level). It reads the
// plug-in through an EditorFeed only.
class FarsoundAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int editorWidth = 1220;
    static constexpr int editorHeight = 676;
    static constexpr int tickMilliseconds = 33;
    static constexpr float peakDecayPerTick = PeakMeters::decayPerTick;

    // Message thread: a window on a plug-in that is both the editor's processor and its feed.
    FarsoundAudioProcessorEditor (juce::AudioProcessor&, EditorFeed&);
    template <typename Plugin>
    explicit FarsoundAudioProcessorEditor (Plugin& plugin) : FarsoundAudioProcessorEditor (plugin, plugin)
    {}
    ~FarsoundAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // The parameters the knobs set, in the order of getSlider and getValueLabel: every continuous
    // row of the parameter table, in its order.
    static const std::vector<farsound::Parameter> knobParameters;
    static const int numKnobs;

    // Views for tests and tools.
    float getDisplayPeakLeft() const noexcept { return meters.displayPeak (0); }
    float getDisplayPeakRight() const noexcept { return meters.displayPeak (1); }
    bool isShowingMetricUnits() const noexcept { return useMetricUnits; }
    juce::Slider& getSlider (int index) { return knobs[(size_t) index]->slider; }
    juce::Label& getValueLabel (int index) { return knobs[(size_t) index]->valueLabel; }
    juce::ComboBox& getLocationChooser() noexcept { return locationComboBox; }
    juce::ComboBox& getGroundChooser() noexcept { return groundChooser; }
    juce::TextButton& getUnitToggle() noexcept { return unitToggle; }
    juce::TextButton& getDesignButton (farsound::Design d) noexcept
    {
        return d == farsound::Design::precise ? preciseButton : classicButton;
    }
    juce::TextButton& getTravelButton (farsound::Travel t) noexcept { return travelButtons[(size_t) t]; }

private:
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    // A knob: the slider that sets its parameter, the label that shows its value, and the
    // attachment between the slider and the plug-in's parameter.
    struct Knob
    {
        farsound::Parameter parameter;
        juce::Slider slider;
        juce::Label valueLabel;
        std::unique_ptr<Attachment> attachment;
    };
    static std::vector<std::unique_ptr<Knob>> makeKnobs();
    const Knob& knobFor (farsound::Parameter) const;
    // Every parameter's value (normalised): the knobs' as they stand, the choices' from the plug-in.
    farsound::ParameterValues shownValues() const;
    farsound::Units units() const noexcept { return useMetricUnits ? farsound::Units::metric : farsound::Units::imperial; }

    void updateValueLabels();
    void configureValueLabel (juce::Label&);
    void configureUnitToggle();
    void configureLocationComboBox();
    void configureGroundChooser();
    void configureDesignButtons();
    void configureTravelButtons();
    // One of a row of buttons that choose a choice parameter's value, in the header's look.
    void configureChoiceButton (juce::TextButton&, const char* parameterId, int index, int count, const char* text);
    void showChoices();
    void applyLocationPreset (int presetId);
    void showHeader();

    EditorFeed& feed;
    FarsoundLookAndFeel customLookAndFeel;
    HeaderPanel header;
    PeakMeters meters;
    ResponseGraphView graph;

    std::vector<std::unique_ptr<Knob>> knobs; // in the order of knobParameters
    juce::ComboBox locationComboBox;
    // The ground's surface, one item per choice (item id = index + 1), attached to its parameter.
    juce::ComboBox groundChooser;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> groundAttachment;
    juce::TextButton unitToggle;
    juce::TextButton classicButton, preciseButton;
    std::array<juce::TextButton, farsound::travelChoices.size()> travelButtons;

    bool useMetricUnits = false;
    bool ignoreLocationChange = false;

    // The preset whose values were last written. The chooser announces a choice
    // asynchronously; a tick that sees a selection not yet applied applies it itself instead
    // of discarding it.
    int appliedLocationId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FarsoundAudioProcessorEditor)
};
