#include "PluginProcessor.h"

#include "ParameterIds.h"
#include "PluginEditor.h"

#include <cmath>
#include <iostream>

FarsoundAudioProcessor::FarsoundAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, farsound::stateType, createParameterLayout())
{
    distanceParam = apvts.getRawParameterValue (farsound::ids::distance);
    temperatureParam = apvts.getRawParameterValue (farsound::ids::temperature);
    humidityParam = apvts.getRawParameterValue (farsound::ids::humidity);
    distanceAttParam = apvts.getRawParameterValue (farsound::ids::distanceAtt);
    dryWetParam = apvts.getRawParameterValue (farsound::ids::dryWet);
    gainParam = apvts.getRawParameterValue (farsound::ids::gain);
}

FarsoundAudioProcessor::~FarsoundAudioProcessor() = default;

const juce::String FarsoundAudioProcessor::getName() const { return "Farsound"; }

double FarsoundAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool FarsoundAudioProcessor::acceptsMidi() const { return false; }
bool FarsoundAudioProcessor::producesMidi() const { return false; }
bool FarsoundAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* FarsoundAudioProcessor::createEditor() { return new FarsoundAudioProcessorEditor (*this); }
bool FarsoundAudioProcessor::hasEditor() const { return true; }

int FarsoundAudioProcessor::getNumPrograms() { return 1; }
int FarsoundAudioProcessor::getCurrentProgram() { return 0; }
void FarsoundAudioProcessor::setCurrentProgram (int) {}
// Program 0 has a name: hosts and validators treat an unnamed program as a fault.
const juce::String FarsoundAudioProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void FarsoundAudioProcessor::changeProgramName (int, const juce::String&) {}

bool FarsoundAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void FarsoundAudioProcessor::updateFilterCoefficients (float distance, float temperature, float humidity, float dryWet)
{
    const bool printTable = farsound::isInDiagnosticWindow (distance);
    const DesignKey key { distance, temperature, humidity, dryWet, currentSampleRate };
    if (! printTable && hasLastDesign && key == lastDesign)
        return;

    farsound::designAbsorptionCascade ({ distance, temperature, humidity, dryWet }, currentSampleRate, design,
                                       printTable ? &std::cerr : nullptr);
    installSections (design.sections);
    lastDesign = key;
    hasLastDesign = true;
}

void FarsoundAudioProcessor::installSections (const farsound::SectionList& placed) noexcept
{
    const int last = historySlot ^ 1, beforeLast = historySlot;
    const int ran = placedSections;

    for (int c = 0; c < numChannelsProcessed; ++c)
    {
        // The output of section k at one of the last two samples; sections that did not run
        // passed on what reached them.
        auto output = [&] (int slot, int k) {
            if (k < ran)
                return sectionOutput[slot][c][k];
            return ran > 0 ? (double) (float) sectionOutput[slot][c][ran - 1] : cascadeInput[slot][c];
        };
        auto input = [&] (int slot, int k) {
            return k == 0 ? cascadeInput[slot][c] : (double) (float) output (slot, k - 1);
        };

        // A changed section continues from the history as if it had always run with its new
        // coefficients (the history itself is not touched here).
        for (int k = 0; k < numSections; ++k)
        {
            const auto& n = k < placed.count ? placed.sections[(size_t) k] : farsound::BiquadCoefficients {};
            auto& s = filterSections[c][k];
            if (s.b0 == n.b0 && s.b1 == n.b1 && s.b2 == n.b2 && s.a1 == n.a1 && s.a2 == n.a2)
                continue;

            const double x1 = input (last, k), x2 = input (beforeLast, k);
            const double y1 = output (last, k), y2 = output (beforeLast, k);
            s.b0 = n.b0;
            s.b1 = n.b1;
            s.b2 = n.b2;
            s.a1 = n.a1;
            s.a2 = n.a2;
            s.s1 = n.b1 * x1 - n.a1 * y1 + n.b2 * x2 - n.a2 * y2;
            s.s2 = n.b2 * x1 - n.a2 * y1;
        }
    }
    placedSections = placed.count;
}

void FarsoundAudioProcessor::clearFilterState() noexcept
{
    for (auto& row : filterSections)
        for (auto& s : row)
            s.s1 = s.s2 = 0.0;
    for (auto& slot : sectionOutput)
        for (auto& row : slot)
            std::fill (std::begin (row), std::end (row), 0.0);
    for (auto& slot : cascadeInput)
        std::fill (std::begin (slot), std::end (slot), 0.0);
}

// The framework's VST3 entry points create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FarsoundAudioProcessor();
}
