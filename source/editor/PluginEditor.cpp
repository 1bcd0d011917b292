#include "editor/PluginEditor.h"

#include "dsp/ParameterTable.h"
#include "editor/Fonts.h"
#include "editor/HeaderFigures.h"
#include "editor/EditorLayout.h"
#include "editor/Palette.h"
#include "editor/ResponseGraph.h"
#include "editor/Units.h"
#include "presets/LocationPresets.h"

using namespace farsound::palette;

FarsoundAudioProcessorEditor::FarsoundAudioProcessorEditor (juce::AudioProcessor& owner, EditorFeed& plugin)
    : AudioProcessorEditor (&owner), feed (plugin)
{
    setLookAndFeel (&customLookAndFeel);
    // First, so the choice buttons that sit on the header come above it.
    for (auto* c : std::initializer_list<juce::Component*> { &header, &meters, &graph })
        addAndMakeVisible (c);
    setSize (editorWidth, editorHeight);
    setResizable (false, false);

    const float startAngle = juce::MathConstants<float>::pi * 1.18f;
    const float endAngle = juce::MathConstants<float>::pi * 2.82f;
    const std::pair<juce::Slider*, const char*> sliders[] = {
        { &distanceSlider, "magenta" }, { &temperatureSlider, "cyan" }, { &humiditySlider, "cyan" }, { &distanceAttSlider, "coral" },
        { &dryWetSlider, "coral" },     { &gainSlider, "coral" },       { &altitudeSlider, "cyan" },
    };
    for (auto [slider, role] : sliders)
    {
        slider->setComponentID (role);
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setRotaryParameters (startAngle, endAngle, true);
    }
    for (const auto& entry : sliders)
        addAndMakeVisible (*entry.first);

    std::unique_ptr<Attachment>* attachments[] = { &distanceAttachment, &temperatureAttachment, &humidityAttachment, &distanceAttAttachment,
                                                   &dryWetAttachment,   &gainAttachment,        &altitudeAttachment };
    for (int i = 0; i < numKnobs; ++i)
        *attachments[i] = std::make_unique<Attachment> (feed.parameterState(), farsound::parameterRow (knobParameters[(size_t) i]).id,
                                                        getSlider (i));

    for (int i = 0; i < numKnobs; ++i)
    {
        configureValueLabel (getValueLabel (i));
        addAndMakeVisible (getValueLabel (i));
    }

    configureLocationComboBox();
    addAndMakeVisible (locationComboBox);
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
    header.setTravelCaption (layout.travelCaption);
    meters.setBounds (PeakMeters::boundsFor (layout.meters));
    graph.setBounds (ResponseGraphView::boundsFor (layout.graph));
    for (int i = 0; i < numKnobs; ++i)
    {
        getSlider (i).setBounds (layout.knobs[(size_t) i].knob);
        getValueLabel (i).setBounds (layout.knobs[(size_t) i].label);
    }
    unitToggle.setBounds (layout.unitToggle);
    locationComboBox.setBounds (layout.locationChooser);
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

void FarsoundAudioProcessorEditor::showHeader()
{
    auto value = [] (const juce::Slider& s) { return juce::jlimit (0.0f, 1.0f, (float) s.getValue()); };
    const HeaderPanel::Values v { value (distanceSlider), value (temperatureSlider), value (humiditySlider),     value (distanceAttSlider),
                                  value (dryWetSlider),   value (gainSlider),        value (altitudeSlider),     useMetricUnits,
                                  feed.chosenDesign(),    feed.chosenTravel(),       feed.getCurrentSampleRate() };
    header.show (v);
    graph.show ({ v.distance, v.temperature, v.humidity, v.dryWet, v.altitude },
                farsound::headerFigures (v.distance, v.distanceAtt, v.gain, v.metric).distanceDropDb, v.design, v.sampleRate);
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

    locationComboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white.withAlpha (0.76f));
    locationComboBox.setColour (juce::ComboBox::textColourId, ink);
    locationComboBox.setColour (juce::ComboBox::outlineColourId, ink.withAlpha (0.25f));
    locationComboBox.setColour (juce::ComboBox::arrowColourId, cyan);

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

void FarsoundAudioProcessorEditor::applyLocationPreset (int presetId)
{
    if (presetId < 1 || presetId > (int) farsound::locationPresets.size())
        return;

    const auto& preset = farsound::locationPresets[(size_t) presetId - 1];
    auto write = [this] (const char* id, float value) {
        if (auto* param = feed.parameterState().getParameter (id))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost (value);
            param->endChangeGesture();
        }
    };
    write (farsound::idOf (farsound::Parameter::temperature), farsound::presetTemperatureValue (preset));
    write (farsound::idOf (farsound::Parameter::humidity), farsound::presetHumidityValue (preset));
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

        const auto& preset = farsound::locationPresets[(size_t) selected - 1];
        const auto t = (float) temperatureSlider.getValue();
        const auto h = (float) humiditySlider.getValue();
        if (! (std::abs (t - farsound::presetTemperatureValue (preset)) < farsound::presetTolerance
               && std::abs (h - farsound::presetHumidityValue (preset)) < farsound::presetTolerance))
        {
            const bool previous = ignoreLocationChange;
            ignoreLocationChange = true;
            locationComboBox.setSelectedId (0, juce::dontSendNotification);
            ignoreLocationChange = previous;
            appliedLocationId = 0;
        }
    }

    // Each knob's label in the chosen units, from its row of the parameter table.
    const auto units = useMetricUnits ? farsound::Units::metric : farsound::Units::imperial;
    for (int i = 0; i < numKnobs; ++i)
    {
        const auto& row = farsound::parameterRow (knobParameters[(size_t) i]);
        getValueLabel (i).setText (row.displayText ((float) getSlider (i).getValue(), units), juce::dontSendNotification);
    }
}
