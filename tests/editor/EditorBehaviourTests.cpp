#include "EditorTestSupport.h"
#include "ProcessorFixture.h"
#include "editor/EditorLayout.h"
#include "editor/HeaderFigures.h"
#include "editor/Palette.h"
#include "presets/LocationPresets.h"

#include <thread>

using namespace testing_support;

namespace
{
enum Index
{
    distance,
    temperature,
    humidity,
    distanceAtt,
    dryWet,
    gain
};

// Records the host-facing events of parameter gestures, as a host would see them.
struct GestureLog : juce::AudioProcessorListener
{
    std::vector<std::string> events;

    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float value) override
    {
        events.push_back ("set " + p->getParameters()[index]->getName (64).toStdString() + " " + juce::String (value, 6).toStdString());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("begin " + p->getParameters()[index]->getName (64).toStdString());
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("end " + p->getParameters()[index]->getName (64).toStdString());
    }
};

float paramValue (FarsoundAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

void choose (FarsoundAudioProcessorEditor& editor, const char* presetName)
{
    auto& chooser = editor.getLocationChooser();
    for (int i = 0; i < chooser.getNumItems(); ++i)
        if (chooser.getItemText (i) == presetName)
            return chooser.setSelectedId (chooser.getItemId (i), juce::sendNotificationSync);
    FAIL() << "no preset " << presetName;
}

void runMessageLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// A value label's text, as the parameter table makes it in either unit system.
juce::String displayText (farsound::Parameter p, float value, bool metric)
{
    return farsound::parameterRow (p).displayText (value, metric ? farsound::Units::metric : farsound::Units::imperial);
}
} // namespace

TEST (EditorUnits, DistanceAndTemperatureReadouts)
{
    const struct
    {
        float value;
        const char* imperial;
        const char* metric;
    } distances[] = {
        { 0.0f, "0.0 ft", "0.0 m" },
        { 0.25f, "412.5 ft", "125.7 m" },
        { 0.31071383f, "984.3 ft", "300.0 m" },
        { 1.0f, "20.0 mi", "32.2 km" },
        { std::nextafter ((float) std::pow (5280.0 / 105600.0, 0.25), 1.0f), "1.0 mi", "1.6 km" },
    };
    for (const auto& d : distances)
    {
        EXPECT_EQ (displayText (farsound::Parameter::distance, d.value, false), d.imperial) << d.value;
        EXPECT_EQ (displayText (farsound::Parameter::distance, d.value, true), d.metric) << d.value;
    }
    // Just below a mile and a kilometre the texts stay in feet and metres.
    EXPECT_EQ (displayText (farsound::Parameter::distance, (float) std::pow (5280.0 / 105600.0, 0.25), false), "5280.0 ft");
    EXPECT_EQ (displayText (farsound::Parameter::distance, 0.4198f, true), "999.7 m");

    const struct
    {
        float value;
        const char* imperial;
        const char* metric;
    } temperatures[] = {
        { 0.0f, "-22.0 F", "-30.0 C" }, { 0.5f, "50.0 F", "10.0 C" },      { 0.625f, "68.0 F", "20.0 C" },
        { 1.0f, "122.0 F", "50.0 C" },  { 0.340278f, "27.0 F", "-2.8 C" },
    };
    for (const auto& t : temperatures)
    {
        EXPECT_EQ (displayText (farsound::Parameter::temperature, t.value, false), t.imperial) << t.value;
        EXPECT_EQ (displayText (farsound::Parameter::temperature, t.value, true), t.metric) << t.value;
    }
}

TEST (EditorUnits, PresetTableWritesItsValues)
{
    ASSERT_EQ (farsound::locationPresets.size(), 16u);
    const struct
    {
        int index;
        float temperature, humidity;
    } cases[] = {
        { 0, 0.722222f, 0.70f },
        { 3, 0.013889f, 0.01f },
        { 10, 0.340278f, 0.83f },
        { 15, 0.486111f, 0.52f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (farsound::presetTemperatureValue (farsound::locationPresets[(size_t) c.index]), c.temperature, 1e-6);
        EXPECT_NEAR (farsound::presetHumidityValue (farsound::locationPresets[(size_t) c.index]), c.humidity, 1e-6);
    }

    // The values a preset writes, in order: the temperature, then the humidity.
    for (const auto& preset : farsound::locationPresets)
    {
        const auto values = farsound::presetValues (preset);
        ASSERT_EQ (values.size(), 2u);
        EXPECT_EQ (values[0].parameter, farsound::Parameter::temperature);
        EXPECT_EQ (values[0].value, farsound::presetTemperatureValue (preset));
        EXPECT_EQ (values[1].parameter, farsound::Parameter::humidity);
        EXPECT_EQ (values[1].value, farsound::presetHumidityValue (preset));
    }
}

TEST (EditorUnits, HeaderFigures)
{
    const float oneKm = (float) std::pow (1000.0 / 0.3048 / 105600.0, 0.25);
    const float mile = (float) std::pow (5280.0 / 105600.0, 0.25);
    const float almostOneKm = (float) std::pow (999.6 / 0.3048 / 105600.0, 0.25);
    const struct
    {
        float distance, distanceAtt, gain;
        bool metric;
        const char *figure, *unit, *output;
    } cases[] = {
        { 0.0f, 1.0f, 0.56233484f, false, "0", "feet", "0.0" },
        { 0.0f, 1.0f, 1.0f, true, "0", "meters", "20.0" },
        { 0.31071383f, 0.0f, 0.56233484f, false, "984", "feet", "0.0" },
        { 0.31071383f, 0.0f, 0.56233484f, true, "300", "meters", "0.0" },
        { almostOneKm, 0.0f, 0.56233484f, true, "1000", "meters", "0.0" },
        { std::nextafter (oneKm, 1.0f), 0.0f, 0.56233484f, true, "1.0", "km", "0.0" },
        { std::nextafter (mile, 1.0f), 0.0f, 0.56233484f, false, "1.0", "miles", "0.0" },
        { 1.0f, 0.0f, 0.56233484f, true, "32.2", "km", "0.0" },
        { 1.0f, 0.0f, 0.56233484f, false, "20.0", "miles", "0.0" },
        { 0.31071383f, 0.0f, 0.0f, false, "984", "feet", "-inf" },
        { 0.31071383f, 1.0f, 0.56233484f, true, "300", "meters", "-148.1" },
    };
    for (const auto& c : cases)
    {
        auto values = farsound::defaultValues();
        values[(size_t) farsound::Parameter::distance] = c.distance;
        values[(size_t) farsound::Parameter::distanceAtt] = c.distanceAtt;
        values[(size_t) farsound::Parameter::gain] = c.gain;
        const auto f = farsound::headerFigures (values, c.metric ? farsound::Units::metric : farsound::Units::imperial);
        EXPECT_EQ (f.distanceFigure, c.figure) << c.distance;
        EXPECT_EQ (f.distanceUnit, c.unit) << c.distance;
        EXPECT_EQ (f.outputFigure, c.output) << c.distance << " " << c.distanceAtt << " " << c.gain;
    }

    // The travel time: milliseconds below a second, seconds above.
    const struct
    {
        double seconds;
        const char* text;
    } travel[] = {
        { 0.0, "0.0 ms" },    { 0.00087, "0.9 ms" }, { 0.0123, "12 ms" }, { 0.8744, "874 ms" },
        { 0.9996, "1.00 s" }, { 2.6234, "2.62 s" },  { 93.84, "93.8 s" },
    };
    for (const auto& t : travel)
        EXPECT_EQ (farsound::travelTimeText (t.seconds), t.text) << t.seconds;
}

TEST (EditorBehaviour, EveryContinuousParameterHasAKnobInItsPlaceAndItsGroupsAccent)
{
    using farsound::Parameter;
    using Editor = FarsoundAudioProcessorEditor;
    FarsoundAudioProcessor p;
    Editor editor (p);
    const auto layout = farsound::EditorLayout::forSize (Editor::editorWidth, Editor::editorHeight);

    // The knobs in the table's order, each where the layout places its parameter.
    const std::vector<Parameter> expected { Parameter::distance,    Parameter::temperature,  Parameter::humidity,
                                            Parameter::distanceAtt, Parameter::dryWet,       Parameter::gain,
                                            Parameter::altitude,    Parameter::sourceHeight, Parameter::listenerHeight };
    ASSERT_EQ (Editor::knobParameters, expected);
    ASSERT_EQ (Editor::numKnobs, 9);
    for (int i = 0; i < Editor::numKnobs; ++i)
    {
        const auto& place = layout.knob (Editor::knobParameters[(size_t) i]);
        EXPECT_FALSE (place.knob.isEmpty()) << i;
        EXPECT_EQ (editor.getSlider (i).getBounds(), place.knob) << i;
        EXPECT_EQ (editor.getValueLabel (i).getBounds(), place.label) << i;
    }
    for (auto choice : { Parameter::design, Parameter::travel, Parameter::ground })
        EXPECT_TRUE (layout.knob (choice).knob.isEmpty());

    // Magenta for the distance, cyan for the environment, coral for the level, moss for the ground.
    using namespace farsound::palette;
    const juce::Colour accents[] = { magenta, cyan, cyan, coral, coral, coral, cyan, moss, moss };
    for (int i = 0; i < Editor::numKnobs; ++i)
        EXPECT_EQ (editor.getSlider (i).findColour (FarsoundLookAndFeel::accentColourId), accents[i]) << i;

    // Every control in the columns has room of its own: none touches another, each lies inside
    // one column, clear of its frame.
    std::vector<juce::Rectangle<int>> places { layout.unitsCaption,    layout.unitToggle,    layout.locationCaption,
                                               layout.locationChooser, layout.groundCaption, layout.groundChooser };
    for (auto parameter : Editor::knobParameters)
        for (const auto& r : { layout.knob (parameter).knob, layout.knob (parameter).label, layout.knob (parameter).caption })
            if (! r.isEmpty())
                places.push_back (r);
    const auto& frame = layout.frame;
    const juce::Rectangle<int> columns[] = { frame.distanceColumn(), frame.environmentColumn(), frame.groundColumn(), frame.gainColumn() };
    for (size_t i = 0; i < places.size(); ++i)
    {
        EXPECT_TRUE (std::any_of (std::begin (columns), std::end (columns), [&] (auto c) { return c.reduced (2).contains (places[i]); }))
            << places[i].toString();
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE (places[i].intersects (places[j])) << places[i].toString() << " and " << places[j].toString();
    }
}

TEST (EditorBehaviour, TheGroundChooserSetsTheGroundAndFollowsIt)
{
    FarsoundAudioProcessor p;
    GestureLog log;
    p.addListener (&log);
    {
        FarsoundAudioProcessorEditor editor (p);
        auto& chooser = editor.getGroundChooser();
        juce::StringArray items;
        for (int i = 0; i < chooser.getNumItems(); ++i)
            items.add (chooser.getItemText (i));
        EXPECT_EQ (items, juce::StringArray ({ "Off", "Hard", "Grass", "Snow", "Soil", "Water" }));
        EXPECT_EQ (chooser.getText(), "Off");

        chooser.setSelectedId (3, juce::sendNotificationSync); // Grass
        EXPECT_EQ (paramValue (p, "ground"), 2.0f);
        EXPECT_EQ (log.events.front(), "begin Ground");
        EXPECT_EQ (log.events.back(), "end Ground");

        // A restored project's ground shows.
        setParam (p, "ground", 1.0f);
        runMessageLoop (50);
        EXPECT_EQ (chooser.getText(), "Water");
    }
    p.removeListener (&log);
}

TEST (EditorBehaviour, ReadoutsFollowTheUnitButton)
{
    FarsoundAudioProcessor p;
    FarsoundAudioProcessorEditor editor (p);
    auto text = [&] (int i) { return editor.getValueLabel (i).getText(); };

    EXPECT_EQ (editor.getUnitToggle().getButtonText(), "ft / F");
    EXPECT_EQ (editor.getLocationChooser().getText(), "");
    EXPECT_EQ (editor.getLocationChooser().getTextWhenNothingSelected(), "(Custom)");
    const char* imperial[] = { "984.3 ft", "68.0 F", "70.0 %", "0.0 dB", "100.0 %", "0.0 dB", "0.0 ft", "5.9 ft", "4.9 ft" };
    for (int i = 0; i < FarsoundAudioProcessorEditor::numKnobs; ++i)
        EXPECT_EQ (text (i), imperial[i]);
    setParam (p, "altitude", 0.5f);
    editor.timerCallback();
    EXPECT_EQ (text (6), "14763.8 ft");

    editor.getUnitToggle().triggerClick();
    runMessageLoop (50);
    EXPECT_TRUE (editor.isShowingMetricUnits());
    EXPECT_EQ (editor.getUnitToggle().getButtonText(), "m / C");
    EXPECT_EQ (text (distance), "300.0 m");
    EXPECT_EQ (text (temperature), "20.0 C");
    EXPECT_EQ (text (6), "4500.0 m");
    EXPECT_EQ (text (7), "1.8 m");
    EXPECT_EQ (text (8), "1.5 m");

    editor.getUnitToggle().triggerClick();
    runMessageLoop (50);
    EXPECT_EQ (editor.getUnitToggle().getButtonText(), "ft / F");
    EXPECT_EQ (text (distance), "984.3 ft");

    // Readouts follow the parameters on the next tick.
    setParam (p, "gain", 0.0f);
    setParam (p, "distanceAtt", 0.5f);
    editor.timerCallback();
    EXPECT_EQ (text (gain), "-inf dB");
    EXPECT_EQ (text (distanceAtt), "4.5 dB");
}

TEST (EditorBehaviour, ChoosingAPresetWritesTwoGestures)
{
    FarsoundAudioProcessor p;
    GestureLog log;
    p.addListener (&log);
    {
        FarsoundAudioProcessorEditor editor (p);
        choose (editor, "Moscow (Winter)");

        const std::vector<std::string> expected { "begin Temperature", "set Temperature 0.340278", "end Temperature",
                                                  "begin Humidity",    "set Humidity 0.830000",    "end Humidity" };
        EXPECT_EQ (log.events, expected);
        editor.timerCallback();
        EXPECT_EQ (editor.getLocationChooser().getText(), "Moscow (Winter)");
        EXPECT_EQ (editor.getValueLabel (temperature).getText(), "27.0 F");
    }
    p.removeListener (&log);
}

TEST (EditorBehaviour, ChoiceButtonsSetTheirChoiceAndFollowIt)
{
    // Each row of buttons: clicking one sets its parameter in a gesture and lights it alone; a
    // change from elsewhere (a restored project) shows on the next tick.
    using Editor = FarsoundAudioProcessorEditor;
    const struct
    {
        const char* id;
        const char* name;
        int count;
        juce::TextButton& (*button) (Editor&, int);
    } rows[] = {
        { "design", "Design", 2, [] (Editor& e, int i) -> juce::TextButton& { return e.getDesignButton ((farsound::Design) i); } },
        { "travel", "Travel Time", 3, [] (Editor& e, int i) -> juce::TextButton& { return e.getTravelButton ((farsound::Travel) i); } },
    };
    for (const auto& row : rows)
    {
        FarsoundAudioProcessor p;
        GestureLog log;
        p.addListener (&log);
        {
            Editor editor (p);
            auto lit = [&] {
                std::vector<bool> states;
                for (int i = 0; i < row.count; ++i)
                    states.push_back (row.button (editor, i).getToggleState());
                return states;
            };
            std::vector<bool> expectedLit (row.count, false);
            expectedLit[0] = true;
            EXPECT_EQ (lit(), expectedLit) << row.id;

            const int last = row.count - 1;
            row.button (editor, last).triggerClick();
            runMessageLoop (50);
            const std::vector<std::string> expected { std::string ("begin ") + row.name, std::string ("set ") + row.name + " 1.000000",
                                                      std::string ("end ") + row.name };
            EXPECT_EQ (log.events, expected);
            EXPECT_EQ (p.apvts.getRawParameterValue (row.id)->load(), (float) last);
            std::reverse (expectedLit.begin(), expectedLit.end());
            EXPECT_EQ (lit(), expectedLit) << row.id;

            setParam (p, row.id, 0.0f);
            editor.timerCallback();
            EXPECT_TRUE (row.button (editor, 0).getToggleState()) << row.id;
        }
        p.removeListener (&log);
    }
}

TEST (EditorBehaviour, PresetToleranceClearsTheChooser)
{
    const struct
    {
        float temperatureOffset;
        bool stays;
    } cases[] = { { 0.001f, true }, { -0.001f, true }, { 0.002f, false } };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        FarsoundAudioProcessorEditor editor (p);
        choose (editor, "Moscow (Winter)");
        setParam (p, "temperature", paramValue (p, "temperature") + c.temperatureOffset);
        editor.timerCallback();
        EXPECT_EQ (editor.getLocationChooser().getSelectedId(), c.stays ? 11 : 0) << c.temperatureOffset;
    }

    // Matching values never select a preset by themselves.
    FarsoundAudioProcessor p;
    FarsoundAudioProcessorEditor editor (p);
    choose (editor, "Beijing (Spring)");
    setParam (p, "humidity", 0.70f); // now the values of "Los Angeles (Spring)"
    editor.timerCallback();
    EXPECT_EQ (editor.getLocationChooser().getSelectedId(), 0);
    EXPECT_EQ (editor.getLocationChooser().getText(), "");
    editor.timerCallback();
    EXPECT_EQ (editor.getLocationChooser().getSelectedId(), 0);
}

TEST (EditorBehaviour, AChoiceIsAppliedEvenWhenATickComesFirst)
{
    FarsoundAudioProcessor p;
    GestureLog log;
    p.addListener (&log);
    {
        FarsoundAudioProcessorEditor editor (p);
        // As the pop-up menu does: the selection changes now, its notification comes later.
        editor.getLocationChooser().setSelectedId (11, juce::sendNotificationAsync);
        editor.timerCallback();
        runMessageLoop (50);

        EXPECT_EQ (editor.getLocationChooser().getSelectedId(), 11);
        EXPECT_NEAR (paramValue (p, "temperature"), 0.340278f, 1e-6);
        EXPECT_NEAR (paramValue (p, "humidity"), 0.83f, 1e-6);
        EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "begin Temperature"), 1);
        EXPECT_EQ (std::count (log.events.begin(), log.events.end(), "begin Humidity"), 1);

        // Choosing it again after it was cleared applies it again.
        setParam (p, "temperature", 0.9f);
        editor.timerCallback();
        ASSERT_EQ (editor.getLocationChooser().getSelectedId(), 0);
        editor.getLocationChooser().setSelectedId (11, juce::sendNotificationAsync);
        runMessageLoop (50);
        EXPECT_NEAR (paramValue (p, "temperature"), 0.340278f, 1e-6);
    }
    p.removeListener (&log);
}

TEST (EditorBehaviour, PeakDisplayDecaysEachTick)
{
    FarsoundAudioProcessor p;
    FarsoundAudioProcessorEditor editor (p);
    p.leftPeak = 1.0f;
    p.rightPeak = 0.5f;
    editor.timerCallback();
    EXPECT_EQ (editor.getDisplayPeakLeft(), 1.0f);
    EXPECT_EQ (editor.getDisplayPeakRight(), 0.5f);

    p.leftPeak = 0.0f;
    p.rightPeak = 0.0f;
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getDisplayPeakLeft(), 0.82f);
    for (int tick = 2; tick <= 10; ++tick)
        editor.timerCallback();
    EXPECT_NEAR (editor.getDisplayPeakLeft(), 0.137, 0.001);
    for (int tick = 11; tick <= 35; ++tick)
        editor.timerCallback();
    EXPECT_LT (editor.getDisplayPeakLeft(), 0.001f);

    p.leftPeak = std::numeric_limits<float>::quiet_NaN();
    editor.timerCallback();
    EXPECT_TRUE (std::isnan (editor.getDisplayPeakLeft()));
    p.leftPeak = 0.25f;
    editor.timerCallback();
    EXPECT_EQ (editor.getDisplayPeakLeft(), 0.25f);
}

TEST (EditorBehaviour, OpeningAndClosingWhileAudioRuns)
{
    FarsoundAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> b (2, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (running)
        {
            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    b.setSample (ch, i, std::sin (0.05f * (float) (n * 256 + i)));
            p.processBlock (b, midi);
            ++n;
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        auto& e = dynamic_cast<FarsoundAudioProcessorEditor&> (*editor);
        EXPECT_EQ (e.getDisplayPeakLeft(), 0.0f);
        e.timerCallback();
        e.getSlider (distance).setValue (0.1 + 0.02 * round);
        e.getLocationChooser().setSelectedId (1 + round % 16, juce::sendNotificationSync);
        snapshot (e);
        runMessageLoop (5);
    }

    running = false;
    audio.join();
    EXPECT_TRUE (std::isfinite (p.leftPeak.load()));
}
