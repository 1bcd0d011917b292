#pragma once

#include "dsp/Engine.h"
#include "dsp/TravelMemory.h"
#include "processor/EditorFeed.h"
#include "processor/TravelMemoryTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The plug-in: the host's parameters, buses, state and quirks around the engine, which does
// everything the audio path does. Unless a member says otherwise, the host calls it as JUCE
// documents: processBlock on the audio thread, prepareToPlay and releaseResources while no audio
// runs, the rest on the message thread.
class FarsoundAudioProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions, public EditorFeed
{
public:
    static constexpr int numChannelsProcessed = farsound::Engine::maxChannels;
    static constexpr int numSections = farsound::Engine::numSections;
    static constexpr int redesignInterval = farsound::Engine::redesignInterval;
    static constexpr double smoothingSeconds = farsound::Engine::smoothingSeconds;
    // The root element of the saved state.
    static constexpr const char* stateType = "Farsound";

    FarsoundAudioProcessor();
    ~FarsoundAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Ardour 7.3 asks a stereo plug-in on a mono track for stereo in, mono out, ignores the
    // refusal and goes on passing two-channel buses; the framework then hands the plug-in a
    // blank buffer and the track goes silent. Told by the host that it is Ardour, the plug-in
    // offers stereo only, so the layout stays at the two channels Ardour passes (a mono track
    // then runs through the left channel). Every other host sees mono and stereo as before.
    void setIHostApplication (Steinberg::FUnknown* host) override;
#if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return this; }
#endif

    // The audio thread, or while no audio runs: designs the absorption cascade for four
    // normalised values (and the altitude the engine glides at) with the chosen design and
    // installs it into both channels, leaving the section states alone.
    void updateFilterCoefficients (float distance, float temperature, float humidity, float dryWet);

    // Any thread: the host's parameters and their value texts, from the parameter table.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::String formatHumidityText (float value);
    static juce::String formatDistanceAttText (float value);
    static juce::String formatDryWetText (float value);
    static juce::String formatGainText (float value);

    juce::AudioProcessorValueTreeState apvts;

private:
    farsound::Engine engine;

public:
    // The cascade's sections, two channels of 32 (the audio thread's; read while it does not run).
    farsound::FilterSection (&filterSections)[numChannelsProcessed][numSections] = engine.sections();

    // Largest absolute output sample of each channel in the most recent block: written by the
    // audio thread, read by any.
    std::atomic<float> leftPeak { 0.0f }, rightPeak { 0.0f };

    // Read-only views for tests and tools, while no audio runs (or from the audio thread).
    double getCurrentSampleRate() const noexcept override { return engine.sampleRate(); }
    int getCoeffUpdateCounter() const noexcept { return engine.redesignCounter(); }
    // Any thread: the design and travel time the parameters choose.
    farsound::Design chosenDesign() const noexcept override { return (farsound::Design) designChoice->getIndex(); }
    farsound::Travel chosenTravel() const noexcept override { return (farsound::Travel) travelChoice->getIndex(); }
    // Message thread: what the editor reads (with the two above).
    juce::AudioProcessorValueTreeState& parameterState() noexcept override { return apvts; }
    float lastPeak (int channel) const noexcept override { return (channel == 0 ? leftPeak : rightPeak).load (std::memory_order_relaxed); }
    // Any thread: the travel time at the parameters' current values, in seconds (0 with travel off).
    double currentTravelSeconds() const noexcept;
    // Message thread: the delay's memory; tests make it ready or free it without waiting for its timer.
    farsound::TravelMemory& getTravelMemory() noexcept { return travelMemory; }
    // Any thread: whether the audio thread ran a travel delay in its last block.
    bool isRunningTravelDelay() const noexcept { return runningTravelDelay.load (std::memory_order_relaxed); }

    // Not the audio thread: writes the diagnostic tables still waiting now, from the calling
    // thread (tests and tools that need them in order).
    void writePendingDiagnostics() { engine.writePendingDiagnostics(); }

private:
    // Any thread: every parameter's normalised value, in the table's order.
    farsound::ParameterValues parameterValues() const noexcept;

    std::array<juce::RangedAudioParameter*, farsound::numParameters> parameters {};
    juce::AudioParameterChoice* designChoice = nullptr;
    juce::AudioParameterChoice* travelChoice = nullptr;

    // The travel delay's memory, made ready when travel is on, and its message-thread service.
    farsound::TravelMemory travelMemory { [this] { return chosenTravel() != farsound::Travel::off; } };
    TravelMemoryTimer travelMemoryTimer { travelMemory };
    std::atomic<bool> runningTravelDelay { false };

    // Set when the host is Ardour (see setIHostApplication).
    std::atomic<bool> offersStereoOnly { false };

    // Set by a state restore, taken by the first block after prepareToPlay.
    std::atomic<bool> stateRestoredSincePrepare { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FarsoundAudioProcessor)
};
