#include "editor/PluginEditor.h"

#include "dsp/ParameterTable.h"
#include "editor/Fonts.h"
#include "editor/HeaderFigures.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"
#include "presets/LocationPresets.h"

#include <algorithm>

using namespace farsound::palette;

namespace
{
// A choice box in the columns' look, its arrow in its group's accent.
void styleChooser (juce::ComboBox& box, juce::Colour accent)
{
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white.withAlpha (0.76f));
    box.setColour (juce::ComboBox::textColourId, ink);
    box.setColour (juce::ComboBox::outlineColourId, ink.withAlpha (0.25f));
    box.setColour (juce::ComboBox::arrowColourId, accent);
}

std::vector<farsound::Parameter> continuousParameters()
{
    std::vector<farsound::Parameter> parameters;
    const auto& rows = farsound::parameterRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isChoice())
            parameters.push_back ((farsound::Parameter) i);
    return parameters;
}
} // namespace

const std::vector<farsound::Parameter> FarsoundAudioProcessorEditor::knobParameters = continuousParameters();
const int FarsoundAudioProcessorEditor::numKnobs = (int) knobParameters.size();

std::vector<std::unique_ptr<FarsoundAudioProcessorEditor::Knob>> FarsoundAudioProcessorEditor::makeKnobs()
{
    std::vector<std::unique_ptr<Knob>> made;
    for (auto parameter : knobParameters)
    {
        made.push_back (std::make_unique<Knob>());
        made.back()->parameter = parameter;
    }
    return made;
}

FarsoundAudioProcessorEditor::FarsoundAudioProcessorEditor (juce::AudioProcessor& owner, EditorFeed& plugin)
    : AudioProcessorEditor (&owner), feed (plugin), knobs (makeKnobs())
{
    setLookAndFeel (&customLookAndFeel);
    // First, so the choice buttons that sit on the header come above it.
    for (auto* c : std::initializer_list<juce::Component*> { &header, &meters, &graph })
        addAndMakeVisible (c);
    setSize (editorWidth, editorHeight);
    setResizable (false, false);

    // Each knob in its group's accent, attached to its parameter.
    const auto layout = farsound::EditorLayout::forSize (getWidth(), getHeight());
    const float startAngle = juce::MathConstants<float>::pi * 1.18f;
    const float endAngle = juce::MathConstants<float>::pi * 2.82f;
    for (auto& knob : knobs)
    {
        auto& slider = knob->slider;
        slider.setColour (FarsoundLookAndFeel::accentColourId, layout.knob (knob->parameter).accent);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRotaryParameters (startAngle, endAngle, true);
        addAndMakeVisible (slider);
    }
    for (auto& knob : knobs)
        knob->attachment = std::make_unique<Attachment> (feed.parameterState(), farsound::idOf (knob->parameter), knob->slider);
    for (auto& knob : knobs)
    {
        configureValueLabel (knob->valueLabel);
        addAndMakeVisible (knob->valueLabel);
    }

    configureLocationComboBox();
    addAndMakeVisible (locationComboBox);
    configureGroundChooser();
    addAndMakeVisible (groundChooser);
    configureUnitToggle();
    addAndMakeVisible (unitToggle);
    configureDesignButtons();
    configureTravelButtons();
    showChoices();

    updateValueLabels();
    showHeader();
    startTimer (tickMilliseconds);
}

FarsoundAudioProcessorEditor::~FarsoundAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void FarsoundAudioProcessorEditor::resized()
{
    const auto layout = farsound::EditorLayout::forSize (getWidth(), getHeight());
    header.setBounds (layout.frame.header());
    header.setReadouts (layout.readouts);
    header.setTravelCaption (layout.travelCaption);
    meters.setBounds (PeakMeters::boundsFor (layout.meters));
    graph.setBounds (ResponseGraphView::boundsFor (layout.graph));
    for (auto& knob : knobs)
    {
        const auto& place = layout.knob (knob->parameter);
        knob->slider.setBounds (place.knob);
        knob->valueLabel.setBounds (place.label);
    }
    unitToggle.setBounds (layout.unitToggle);
    locationComboBox.setBounds (layout.locationChooser);
    groundChooser.setBounds (layout.groundChooser);
    classicButton.setBounds (layout.classicButton);
    preciseButton.setBounds (layout.preciseButton);
    for (size_t i = 0; i < travelButtons.size(); ++i)
        travelButtons[i].setBounds (layout.travelButtons[i]);
}

void FarsoundAudioProcessorEditor::timerCallback()
{
    meters.tick (feed.lastPeak (0), feed.lastPeak (1));
    updateValueLabels();
    showChoices();
    showHeader();
}

const FarsoundAudioProcessorEditor::Knob& FarsoundAudioProcessorEditor::knobFor (farsound::Parameter parameter) const
{
    for (const auto& knob : knobs)
        if (knob->parameter == parameter)
            return *knob;
    jassertfalse; // a choice parameter has no knob
    return *knobs.front();
}

farsound::ParameterValues FarsoundAudioProcessorEditor::shownValues() const
{
    auto values = farsound::defaultValues();
    const auto& rows = farsound::parameterRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].isChoice())
            if (const auto* parameter = feed.parameterState().getParameter (rows[i].id))
                values[i] = parameter->getValue();
    for (const auto& knob : knobs)
        values[(size_t) knob->parameter] = juce::jlimit (0.0f, 1.0f, (float) knob->slider.getValue());
    return values;
}

void FarsoundAudioProcessorEditor::showHeader()
{
    const HeaderPanel::Values v { shownValues(), units(), feed.getCurrentSampleRate() };
    header.show (v);
    const farsound::GroundSetting ground { farsound::chosenGround (v.parameters),
                                           farsound::scales::heightMetres (v.parameters[(size_t) farsound::Parameter::sourceHeight]),
                                           farsound::scales::heightMetres (v.parameters[(size_t) farsound::Parameter::listenerHeight]) };
    graph.show (farsound::designInputsOf (v.parameters), farsound::headerFigures (v.parameters, v.units).distanceDropDb,
                farsound::chosenDesign (v.parameters), v.sampleRate, ground);
}

//==============================================================================
void FarsoundAudioProcessorEditor::configureValueLabel (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, paper);
    label.setColour (juce::Label::backgroundColourId, softInk.withAlpha (0.7f));
    label.setColour (juce::Label::outlineColourId, juce::Colours::white.withAlpha (0.35f));
    label.setFont (farsound::editorFont (13.0f, true));
}

void FarsoundAudioProcessorEditor::configureUnitToggle()
{
    unitToggle.setButtonText ("ft / F");
    unitToggle.setColour (juce::TextButton::buttonColourId, juce::Colours::white.withAlpha (0.72f));
    unitToggle.setColour (juce::TextButton::buttonOnColourId, cyan.withAlpha (0.18f));
    unitToggle.setColour (juce::TextButton::textColourOffId, ink);
    unitToggle.setColour (juce::TextButton::textColourOnId, ink);
    unitToggle.onClick = [this] {
        useMetricUnits = ! useMetricUnits;
        unitToggle.setButtonText (useMetricUnits ? "m / C" : "ft / F");
        updateValueLabels();
        showHeader();
    };
}

void FarsoundAudioProcessorEditor::configureChoiceButton (juce::TextButton& button, const char* parameterId, int index, int count,
                                                          const char* text)
{
    button.setButtonText (text);
    button.setClickingTogglesState (false);
    button.setConnectedEdges ((index > 0 ? juce::Button::ConnectedOnLeft : 0) | (index < count - 1 ? juce::Button::ConnectedOnRight : 0));
    button.setColour (juce::TextButton::buttonColourId, meterBox);
    button.setColour (juce::TextButton::buttonOnColourId, cyan.withAlpha (0.3f));
    button.setColour (juce::TextButton::textColourOffId, paper.withAlpha (0.55f));
    button.setColour (juce::TextButton::textColourOnId, paper);
    button.onClick = [this, parameterId, index] {
        if (auto* param = feed.parameterState().getParameter (parameterId))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (param->convertTo0to1 ((float) index));
            param->endChangeGesture();
        }
        showChoices();
        showHeader();
    };
    addAndMakeVisible (button);
}

void FarsoundAudioProcessorEditor::configureDesignButtons()
{
    for (auto design : { farsound::Design::classic, farsound::Design::precise })
        configureChoiceButton (getDesignButton (design), farsound::idOf (farsound::Parameter::design), (int) design,
                               (int) farsound::designChoices.size(), farsound::designChoices[(size_t) design]);
}

void FarsoundAudioProcessorEditor::configureTravelButtons()
{
    for (size_t i = 0; i < travelButtons.size(); ++i)
        configureChoiceButton (travelButtons[i], farsound::idOf (farsound::Parameter::travel), (int) i, (int) travelButtons.size(),
                               farsound::travelChoices[i]);
}

void FarsoundAudioProcessorEditor::showChoices()
{
    for (auto design : { farsound::Design::classic, farsound::Design::precise })
        getDesignButton (design).setToggleState (feed.chosenDesign() == design, juce::dontSendNotification);
    for (size_t i = 0; i < travelButtons.size(); ++i)
        travelButtons[i].setToggleState ((size_t) feed.chosenTravel() == i, juce::dontSendNotification);
}

void FarsoundAudioProcessorEditor::configureLocationComboBox()
{
    locationComboBox.setTextWhenNothingSelected ("(Custom)");
    locationComboBox.setTextWhenNoChoicesAvailable ("(No locations)");
    locationComboBox.setJustificationType (juce::Justification::centredLeft);
    locationComboBox.setScrollWheelEnabled (true);

    styleChooser (locationComboBox, cyan);

    customLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    customLookAndFeel.setColour (juce::PopupMenu::textColourId, menuText);
    customLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    customLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    int id = 1;
    for (const auto& preset : farsound::locationPresets)
        locationComboBox.addItem (preset.name, id++);

    locationComboBox.onChange = [this] {
        if (ignoreLocationChange)
            return;
        const int selected = locationComboBox.getSelectedId();
        // A tick may already have applied this choice before its notification arrived.
        if (selected != appliedLocationId)
            applyLocationPreset (selected);
    };
}

void FarsoundAudioProcessorEditor::configureGroundChooser()
{
    groundChooser.setJustificationType (juce::Justification::centredLeft);
    groundChooser.setScrollWheelEnabled (true);
    styleChooser (groundChooser, moss);
    for (size_t i = 0; i < farsound::groundChoices.size(); ++i)
        groundChooser.addItem (farsound::groundChoices[i], (int) i + 1);
    groundAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        feed.parameterState(), farsound::idOf (farsound::Parameter::ground), groundChooser);
}

void FarsoundAudioProcessorEditor::applyLocationPreset (int presetId)
{
    if (presetId < 1 || presetId > (int) farsound::locationPresets.size())
        return;

    for (const auto& [parameter, value] : farsound::presetValues (farsound::locationPresets[(size_t) presetId - 1]))
        if (auto* param = feed.parameterState().getParameter (farsound::idOf (parameter)))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (value);
            param->endChangeGesture();
        }
    appliedLocationId = presetId;
}

void FarsoundAudioProcessorEditor::updateValueLabels()
{
    const int selected = locationComboBox.getSelectedId();
    if (selected >= 1 && selected <= (int) farsound::locationPresets.size())
    {
        // A choice whose change notification is still on its way is applied now.
        if (selected != appliedLocationId)
            applyLocationPreset (selected);

        // The preset stays chosen while every value it sets stays near its own.
        const auto written = farsound::presetValues (farsound::locationPresets[(size_t) selected - 1]);
        const bool stillChosen = std::all_of (written.begin(), written.end(), [this] (const farsound::PresetValue& set) {
            return std::abs ((float) knobFor (set.parameter).slider.getValue() - set.value) < farsound::presetTolerance;
        });
        if (! stillChosen)
        {
            const bool previous = ignoreLocationChange;
            ignoreLocationChange = true;
            locationComboBox.setSelectedId (0, juce::dontSendNotification);
            ignoreLocationChange = previous;
            appliedLocationId = 0;
        }
    }

    // Each knob's label in the chosen units, from its row of the parameter table.
    for (auto& knob : knobs)
        knob->valueLabel.setText (farsound::parameterRow (knob->parameter).displayText ((float) knob->slider.getValue(), units()),
                                  juce::dontSendNotification);
}
