#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/HostApplication.h"

#include <cmath>

FarsoundAudioProcessor::FarsoundAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = apvts.getParameter (farsound::parameterRows()[i].id);
    designChoice = dynamic_cast<juce::AudioParameterChoice*> (parameters[(size_t) farsound::Parameter::design]);
    travelChoice = dynamic_cast<juce::AudioParameterChoice*> (parameters[(size_t) farsound::Parameter::travel]);
}

FarsoundAudioProcessor::~FarsoundAudioProcessor() = default;

const juce::String FarsoundAudioProcessor::getName() const { return "Farsound"; }

// With travel on, the sound goes on for its travel time after the input stops: an offline bounce
// keeps it.
double FarsoundAudioProcessor::getTailLengthSeconds() const { return currentTravelSeconds(); }

double FarsoundAudioProcessor::currentTravelSeconds() const noexcept
{
    return chosenTravel() == farsound::Travel::off ? 0.0 : farsound::travelSecondsOf (parameterValues());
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

// The framework's VST3 entry points create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new FarsoundAudioProcessor(); }
