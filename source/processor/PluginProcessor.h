#pragma once

#include "dsp/AbsorptionCascade.h"
#include "dsp/Design.h"
#include "dsp/DiagnosticChannel.h"
#include "dsp/ExactlyEqual.h"
#include "dsp/ClassicDesign.h"
#include "dsp/PreciseDesign.h"
#include "dsp/Travel.h"
#include "processor/EditorFeed.h"
#include "processor/TravelMemory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class FarsoundAudioProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions, public EditorFeed
{
public:
    static constexpr int numChannelsProcessed = 2;
    static constexpr int numSections = farsound::maxSections;
    static constexpr int redesignInterval = 63;
    static constexpr double smoothingSeconds = 0.02;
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

    // Designs the absorption cascade for four normalised values with the chosen design and
    // installs it into both channels, leaving the section states alone.
    void updateFilterCoefficients (float distance, float temperature, float humidity, float dryWet);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::String formatHumidityText (float value);
    static juce::String formatDistanceAttText (float value);
    static juce::String formatDryWetText (float value);
    static juce::String formatGainText (float value);

    juce::AudioProcessorValueTreeState apvts;

private:
    // The running cascade: states, signal history, hand-over and recovery. A Precise redesign
    // hands its sections with poles near DC over by their integrator states; a Classic one, which
    // may place its shelves anew, continues from the signal history (and fades).
    farsound::AbsorptionCascade cascade;
    using HandOver = farsound::AbsorptionCascade::HandOver;

    // A new cascade takes over from the outgoing one in a crossfade, while both run side by
    // side. A switch of design replaces the whole cascade, which no hand-over of two samples can
    // continue: the new cascade first runs over the last inputs, then fades in over 256 samples.
    // A Classic redesign can place its shelves anew, so its hand-over alone would click: the new
    // coefficients take over the cascade as it was at the previous redesign, run over the inputs
    // since, and fade in over the redesign interval; the next redesign finds them alone.
    static constexpr int switchHistoryLength = 4096;
    static constexpr int switchFadeLength = 256;
    farsound::AbsorptionCascade outgoing;
    int fadeRemaining = 0;
    int fadeLength = switchFadeLength;
    int activeChannels = 0;
    int historyPosition = 0;
    float inputHistory[numChannelsProcessed][switchHistoryLength] {};
    farsound::AbsorptionCascade atLastBoundary;
    int samplesSinceBoundary = 0; // inputs since then, set when a redesign is due
    void switchCascade (const farsound::SectionList& sections) noexcept;
    void fadeToRedesign (const farsound::SectionList& sections) noexcept;
    void runOverHistory (int samples) noexcept;
    void markRedesignBoundary() noexcept;

    // The samples between two redesigns run through the cascade as one run, unless one of them
    // is non-finite or larger than this: a cascade would have to amplify such an input 3e8 times
    // to overflow single precision, so nothing turns non-finite within a run and no recovery is
    // due between its samples.
    static constexpr float largestOrdinaryInput = 1.0e30f;
    // Set when the cascade ran over a history holding a larger or non-finite input, or came out
    // of it non-finite (it runs over it without recovering, maybe from a state taken before a
    // recovery): the next run then goes sample by sample.
    bool cascadeMayHoldNonFinite = false;

public:
    // The cascade's sections, two channels of 32.
    farsound::FilterSection (&filterSections)[numChannelsProcessed][numSections] = cascade.sections;

    // Largest absolute output sample of each channel in the most recent block.
    std::atomic<float> leftPeak { 0.0f }, rightPeak { 0.0f };

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // Read-only views for tests and tools.
    double getCurrentSampleRate() const noexcept override { return currentSampleRate; }
    int getCoeffUpdateCounter() const noexcept { return coeffUpdateCounter; }
    // The design the Design parameter chooses (any thread).
    farsound::Design chosenDesign() const noexcept override { return farsound::designForValue (designParam->load()); }
    // The travel time the Travel Time parameter chooses (any thread).
    farsound::Travel chosenTravel() const noexcept override { return farsound::travelForValue (travelParam->load()); }
    // What the editor reads (with the three above).
    juce::AudioProcessorValueTreeState& parameterState() noexcept override { return apvts; }
    float lastPeak (int channel) const noexcept override { return (channel == 0 ? leftPeak : rightPeak).load (std::memory_order_relaxed); }
    // The travel time at the parameters' current values, in seconds (0 with travel off).
    double currentTravelSeconds() const noexcept;
    // The delay's memory: tests make it ready or free it without waiting for its timer.
    TravelMemory& getTravelMemory() noexcept { return travelMemory; }
    // Whether the audio thread runs a travel delay now.
    bool isRunningTravelDelay() const noexcept { return runningTravelDelay.load (std::memory_order_relaxed); }
    const Smoother& getDistanceSmoother() const noexcept { return distanceSmoothed; }

    // Writes the diagnostic tables still waiting for the writer thread now, from the calling
    // thread (not the audio thread): tests and tools that need them in order.
    void writePendingDiagnostics() { diagnostics.writePending(); }

private:
    // The smoothers take the parameters' current values as targets, or jump to them.
    void followParameters (bool jump) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int numProcessed) noexcept;
    // The block in runs of samples between redesigns, each through the steps below.
    struct SampleRun;
    template <int numChannels>
    void processChannels (juce::AudioBuffer<float>& buffer) noexcept;
    template <int numChannels>
    bool followControls (SampleRun& run, float* const* channels) noexcept;
    template <int numChannels>
    void filterRun (SampleRun& run, bool ordinary, float* const* channels, float* peaks) noexcept;
    template <int numChannels>
    void crossfadeCascades (double* frames, int count) noexcept;
    template <int numChannels>
    void delayRun (const SampleRun& run, float* const* channels, farsound::Travel travel, float* peaks) noexcept;
    void updateLevelFactors (float distance, float distanceAtt, float gain) noexcept;

    std::atomic<float>* distanceParam = nullptr;
    std::atomic<float>* temperatureParam = nullptr;
    std::atomic<float>* humidityParam = nullptr;
    std::atomic<float>* distanceAttParam = nullptr;
    std::atomic<float>* dryWetParam = nullptr;
    std::atomic<float>* gainParam = nullptr;
    std::atomic<float>* designParam = nullptr;
    std::atomic<float>* altitudeParam = nullptr;
    std::atomic<float>* travelParam = nullptr;

    Smoother distanceSmoothed, temperatureSmoothed, humiditySmoothed, distanceAttSmoothed, dryWetSmoothed, gainSmoothed, altitudeSmoothed;
    // The same distance in double for the travel time: a float's steps, small beside the value,
    // would round a glide's speed by a percent and bend the pitch with it.
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> travelDistanceSmoothed;

    // The smoothed altitude at the current sample: the fifth design input, beside the four
    // that updateFilterCoefficients takes.
    float designAltitude = 0.0f;

    double currentSampleRate = 48000.0;
    int coeffUpdateCounter = 0;

    // The sound's travel time: the delay the audio thread runs (null while travel is off and
    // faded out), and where its memory comes from and goes back to.
    TravelMemory travelMemory { [this] { return chosenTravel() != farsound::Travel::off; } };
    farsound::TravelDelay* travelDelay = nullptr;
    std::atomic<bool> runningTravelDelay { false };
    void takeOrReturnTravelDelay (farsound::Travel mode) noexcept;

    // Set when the host is Ardour (see setIHostApplication).
    std::atomic<bool> offersStereoOnly { false };

    // Set by a state restore, taken by the first block after prepareToPlay.
    std::atomic<bool> stateRestoredSincePrepare { false };

    // Working memory of the design, kept here so a redesign on the audio thread never allocates.
    farsound::ClassicDesign design;
    farsound::PreciseDesigner preciseDesigner;

    // Diagnostic tables leave the audio thread through this channel. The last table is kept: a
    // design with the same inputs has the same table, which is handed on again without designing.
    farsound::DiagnosticChannel diagnostics;
    farsound::DiagnosticTable lastTable;
    bool lastDesignHasTable = false;
    void publishTable();

    // A design with the same inputs and sample rate as the last one installs the same
    // coefficients, so it is skipped.
    struct DesignKey
    {
        float distance, temperature, humidity, dryWet, altitude;
        double sampleRate;
        farsound::Design design;
        bool operator== (const DesignKey& o) const noexcept
        {
            using farsound::exactlyEqual;
            return design == o.design && exactlyEqual (distance, o.distance) && exactlyEqual (temperature, o.temperature)
                   && exactlyEqual (humidity, o.humidity) && exactlyEqual (dryWet, o.dryWet) && exactlyEqual (altitude, o.altitude)
                   && exactlyEqual (sampleRate, o.sampleRate);
        }
    };
    DesignKey lastDesign {};
    bool hasLastDesign = false;

    // The level drop and gain factors of the last sample, recomputed only when their inputs move.
    float levelDistance = -1.0f, levelDistanceAtt = -1.0f, levelGain = -1.0f;
    double dropFactor = 1.0, gainFactor = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FarsoundAudioProcessor)
};
