#include "processor/PluginProcessor.h"

#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"
#include "editor/PluginEditor.h"
#include "processor/HostApplication.h"

#include <cmath>

FarsoundAudioProcessor::FarsoundAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    distanceParam = apvts.getRawParameterValue (farsound::ids::distance);
    temperatureParam = apvts.getRawParameterValue (farsound::ids::temperature);
    humidityParam = apvts.getRawParameterValue (farsound::ids::humidity);
    distanceAttParam = apvts.getRawParameterValue (farsound::ids::distanceAtt);
    dryWetParam = apvts.getRawParameterValue (farsound::ids::dryWet);
    gainParam = apvts.getRawParameterValue (farsound::ids::gain);
    designParam = apvts.getRawParameterValue (farsound::ids::design);
    altitudeParam = apvts.getRawParameterValue (farsound::ids::altitude);
    travelParam = apvts.getRawParameterValue (farsound::ids::travel);
}

FarsoundAudioProcessor::~FarsoundAudioProcessor() = default;

const juce::String FarsoundAudioProcessor::getName() const { return "Farsound"; }

// With travel on, the sound goes on for its travel time after the input stops: an offline bounce
// keeps it.
double FarsoundAudioProcessor::getTailLengthSeconds() const { return currentTravelSeconds(); }

double FarsoundAudioProcessor::currentTravelSeconds() const noexcept
{
    if (chosenTravel() == farsound::Travel::off)
        return 0.0;
    return farsound::travelSeconds (distanceParam->load(), temperatureParam->load(), humidityParam->load(), altitudeParam->load());
}
bool FarsoundAudioProcessor::acceptsMidi() const { return false; }
bool FarsoundAudioProcessor::producesMidi() const { return false; }
bool FarsoundAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* FarsoundAudioProcessor::createEditor() { return new FarsoundAudioProcessorEditor (*this); }
bool FarsoundAudioProcessor::hasEditor() const { return true; }

// VST3 hosts and validators expect one named program. LV2 hosts would see it as a preset that
// selects nothing, described with a state property LV2 does not define, so LV2 gets none.
int FarsoundAudioProcessor::getNumPrograms() { return wrapperType == wrapperType_LV2 ? 0 : 1; }
int FarsoundAudioProcessor::getCurrentProgram() { return 0; }
void FarsoundAudioProcessor::setCurrentProgram (int) {}
// Program 0 has a name: hosts and validators treat an unnamed program as a fault.
const juce::String FarsoundAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void FarsoundAudioProcessor::changeProgramName (int, const juce::String&) {}

bool FarsoundAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const bool monoAllowed = ! offersStereoOnly.load();
    if (out != juce::AudioChannelSet::stereo() && ! (monoAllowed && out == juce::AudioChannelSet::mono()))
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void FarsoundAudioProcessor::setIHostApplication (Steinberg::FUnknown* host)
{
    offersStereoOnly = farsound::vst3HostName (host).startsWithIgnoreCase ("Ardour");
}

//==============================================================================
void FarsoundAudioProcessor::updateFilterCoefficients (float distance, float temperature, float humidity, float dryWet)
{
    const auto chosen = chosenDesign();
    const bool precise = chosen == farsound::Design::precise;
    const bool withTable = ! precise && farsound::isInDiagnosticWindow (distance);
    const DesignKey key { distance, temperature, humidity, dryWet, designAltitude, currentSampleRate, chosen };
    // While its inputs move slowly, Precise designs on every other redesign: each design is first
    // handed out halfway from the one before, and the redesign after it hands out the design
    // itself, whatever the inputs are by then (PreciseDesigner::glide).
    const bool gliding = precise && hasLastDesign && lastDesign.design == chosen;
    const bool finishingGlide = gliding && preciseDesigner.isHalfway();
    if (hasLastDesign && key == lastDesign && ! finishingGlide)
    {
        // The same design again: its coefficients are installed already, and its table is the last.
        if (withTable && lastDesignHasTable)
            publishTable();
        return;
    }

    const farsound::DesignInputs inputs { distance, temperature, humidity, dryWet, designAltitude };
    if (gliding)
    {
        preciseDesigner.glide (inputs, design.sections);
    }
    else if (precise)
    {
        preciseDesigner.design (inputs, design.sections);
    }
    else
    {
        // A later switch to Precise starts afresh rather than from a design of other values.
        preciseDesigner.forget();
        farsound::designClassicCascade (inputs, currentSampleRate, design, withTable ? &lastTable : nullptr);
    }
    lastDesignHasTable = withTable;
    if (withTable)
        publishTable();

    if (hasLastDesign && chosen != lastDesign.design)
        switchCascade (design.sections);
    else if (! precise && hasLastDesign && ! cascade.runs (design.sections))
        fadeToRedesign (design.sections);
    else
        cascade.install (design.sections, precise ? HandOver::integratorStates : HandOver::signalHistory);
    if (! finishingGlide)
        lastDesign = key;
    hasLastDesign = true;
}

void FarsoundAudioProcessor::markRedesignBoundary() noexcept
{
    if (chosenDesign() == farsound::Design::classic)
        atLastBoundary = cascade;
}

void FarsoundAudioProcessor::publishTable()
{
    // Offline, the render may wait for the writer rather than lose a table.
    if (isNonRealtime() && diagnostics.isFull())
        diagnostics.writePending();
    if (auto* slot = diagnostics.beginTable())
    {
        *slot = lastTable;
        diagnostics.commitTable();
    }
}

void FarsoundAudioProcessor::fadeToRedesign (const farsound::SectionList& sections) noexcept
{
    // A design switch still fading keeps its fade; the redesign joins its incoming cascade.
    if (fadeRemaining > 0 || samplesSinceBoundary <= 0 || samplesSinceBoundary > switchHistoryLength)
    {
        cascade.install (sections);
        return;
    }

    // The new coefficients are handed over at the previous boundary and run up to now, so the
    // fast part of the hand-over's transient has passed before it is heard.
    outgoing = cascade;
    cascade = atLastBoundary;
    cascade.install (sections);
    runOverHistory (samplesSinceBoundary);
    fadeLength = fadeRemaining = redesignInterval;
}

void FarsoundAudioProcessor::switchCascade (const farsound::SectionList& sections) noexcept
{
    outgoing = cascade;
    fadeLength = fadeRemaining = switchFadeLength;

    cascade.clear();
    cascade.install (sections);
    runOverHistory (switchHistoryLength);
}

void FarsoundAudioProcessor::runOverHistory (int samples) noexcept
{
    constexpr int piece = 256;
    double x[piece * numChannelsProcessed];
    for (int n = switchHistoryLength - samples; n < switchHistoryLength; n += piece)
    {
        const int count = juce::jmin (piece, switchHistoryLength - n);
        for (int j = 0; j < count; ++j)
        {
            const int slot = (historyPosition + n + j) % switchHistoryLength;
            for (int c = 0; c < activeChannels; ++c)
            {
                const float v = inputHistory[c][slot];
                x[j * activeChannels + c] = v;
                cascadeMayHoldNonFinite = cascadeMayHoldNonFinite || ! (std::abs (v) <= largestOrdinaryInput);
            }
        }
        cascade.process (x, count, activeChannels);
        for (int j = 0; j < count * activeChannels; ++j)
            cascadeMayHoldNonFinite = cascadeMayHoldNonFinite || ! std::isfinite (x[j]);
    }
}

// The framework's VST3 entry points create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new FarsoundAudioProcessor(); }
