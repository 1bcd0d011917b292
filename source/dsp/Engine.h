#pragma once

#include "AbsorptionCascade.h"
#include "AnchorTargetCache.h"
#include "Cascade.h"
#include "ClassicDesign.h"
#include "DiagnosticChannel.h"
#include "DistanceMoves.h"
#include "GroundStage.h"
#include "LinearSmoother.h"
#include "ParameterTable.h"
#include "PreciseDesign.h"
#include "TravelMemory.h"

#include <array>

// The whole audio path: the controls' glides, the redesign cadence, the design switch and the
// Classic fades, the cascade, the level drop and the gain, the travel delay and the peaks. Every
// front end (the plug-in, the renderer through it, the Python module) runs it; none repeats it.
namespace farsound
{
class Engine
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int numSections = maxSections;
    static constexpr int redesignInterval = 63;
    static constexpr double smoothingSeconds = 0.02;

    // A host's distance values are followed at the pace they come: each is reached over the
    // samples the host took from the value before it (its block, or its automation's grid), one
    // after the other (DistanceMoves), so a motion given block by block is heard as one smooth
    // motion at any block size and however the host splits its blocks, on time when the value is
    // the block's last sample's. The first value after a pause (longestFollowedInterval) is
    // reached over its own block, and at least shortestFollow samples, unless it is faster than
    // sound: a thrown knob or a preset then glides over smoothingSeconds, as every control does.
    static constexpr int shortestFollow = 64;
    static constexpr int longestFollowedInterval = 8192;
    static constexpr double fastestFollowedMetresPerSecond = 343.0;

    Engine();
    ~Engine();
    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    // With the audio stopped: ready for a rate (not above 0, or NaN: 48 kHz) and up to
    // numChannels channels in blocks of any size, every control at its value without a glide, the
    // cascade cleared and designed. The travel delay's memory, when given, is prepared for the
    // channels and rate; the engine never allocates a delay itself. The block size is not needed.
    void prepare (double sampleRate, int numChannels, const ParameterValues& values, TravelMemory* memory);
    // With the audio stopped: writes the diagnostic tables still waiting and drops the delay in
    // use (its memory stays with its owner).
    void release();

    // Audio thread, between blocks: the controls glide to these values over 20 ms (or jump to
    // them), the distance at the pace its values come (see above); the design and travel
    // time take effect with the next block.
    void setTargets (const ParameterValues& values, bool jump = false) noexcept;
    // Audio thread, between blocks, after setTargets: an offline render waits for the
    // diagnostics' writer rather than drop a table, and makes the travel delay's memory itself
    // when travel is switched on rather than wait for its owner's service. A switch to offline
    // (a host's export) starts afresh, as after prepare but without allocating: the controls at
    // their targets, the cascade, its fades and the travel delay silent, the redesigns' cadence
    // from the next sample; so an export gives the same samples whatever played before it.
    void setOffline (bool offline) noexcept;
    // Audio thread: processes numSamples of numChannels (0 to 2) channels in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Audio thread, or the preparing one: designs the cascade for these inputs with the chosen
    // design and installs it into both channels, leaving the sections' states alone.
    void updateFilterCoefficients (const DesignInputs& inputs) noexcept;

    // The processing thread, or any while it does not run: what the last block did.
    float lastPeak (int channel) const noexcept { return peaks[channel]; }
    bool runsTravelDelay() const noexcept { return travelDelay != nullptr; }
    double sampleRate() const noexcept { return rate; }
    int redesignCounter() const noexcept { return coeffUpdateCounter; }
    const LinearSmoother<float>& smoother (Parameter p) const noexcept { return smoothers[(size_t) p]; }
    // The altitude the next design uses (the glide's present value).
    float designAltitude() const noexcept { return controls[(size_t) Parameter::altitude]; }
    FilterSection (&sections() noexcept)[maxChannels][numSections] { return cascade.sections; }

    // Not the audio thread: writes the diagnostic tables still waiting now (tests and tools that
    // need them in order).
    void writePendingDiagnostics() { diagnostics.writePending(); }

private:
    struct SampleRun;
    template <int numChannels>
    void processChannels (float* const* channels, int numSamples) noexcept;
    template <int numChannels>
    bool followControls (SampleRun& run, float* const* channels) noexcept;
    template <int numChannels>
    void filterRun (SampleRun& run, bool ordinary, float* const* channels, float* runPeaks) noexcept;
    template <int numChannels>
    void crossfadeCascades (double* frames, int count) noexcept;
    template <int numChannels>
    void groundRun (const SampleRun& run, float* const* channels, float* blockPeaks) noexcept;
    template <int numChannels>
    void delayRun (const SampleRun& run, float* const* channels, float* blockPeaks) noexcept;
    void followDistance (int blockLength) noexcept;
    void startAfresh() noexcept;
    void startFrom (const ParameterValues& values) noexcept;
    void startNextDistanceMove() noexcept;
    void updateLevelFactors() noexcept;
    void takeOrReturnTravelDelay() noexcept;
    GroundScene groundSceneFor (const DesignInputs& inputs, double metres) noexcept;
    void publishTable();

    void switchCascade (const SectionList& sections) noexcept;
    void fadeToRedesign (const SectionList& sections, AbsorptionCascade::HandOver handOver, bool fast) noexcept;
    void runOverHistory (int samples) noexcept;
    bool changesFast (const DesignInputs& inputs) const noexcept;
    void markRedesignBoundary() noexcept;

    double rate = 48000.0;
    int coeffUpdateCounter = 0;
    Design design = Design::classic;
    Travel travel = Travel::off;
    bool isOffline = false;

    // The glides of the continuous controls, by parameter (the choices' entries stay unused), and
    // the distance again in metres, in double, for the travel time: linear in metres, a motion's
    // speed is constant between two values (the parameter's own scale would bend it), and a
    // float's steps, small beside the value, would round the speed by a percent.
    std::array<LinearSmoother<float>, numParameters> smoothers;
    std::array<Parameter, numParameters> glides {}; // the continuous parameters
    int numGlides = 0;
    LinearSmoother<double> travelMetres;
    // The distance's value given for the next block, the newest one taken up, the samples since
    // then (past longestFollowedInterval: a pause), and the moves to it still to be heard.
    float givenDistance = 0.0f, newestDistance = 0.0f;
    int samplesSinceDistanceValue = longestFollowedInterval + 1;
    DistanceMoves distanceMoves;
    // The controls at the sample being processed (the glides' values; the choices as given).
    ParameterValues controls {};

    // The running cascade: states, signal history, hand-over and recovery. A Precise redesign
    // hands its sections with poles near DC over by their integrator states; a Classic one, which
    // may place its shelves anew, continues from the signal history. Both then fade in.
    AbsorptionCascade cascade;
    using HandOver = AbsorptionCascade::HandOver;

    // A new cascade takes over from the outgoing one in a crossfade, while both run side by
    // side. A switch of design replaces the whole cascade, which no hand-over of two samples can
    // continue: the new cascade first runs over the last inputs, then fades in over 256 samples.
    // A redesign's hand-over alone would click (a Classic one can place its shelves anew, a
    // Precise one moves shelves whose corners lie where a tone is): the new coefficients take
    // over the cascade as it was at an earlier redesign, run over the inputs since, and fade in
    // over the redesign interval; the next redesign finds them alone.
    static constexpr int switchHistoryLength = 4096;
    static constexpr int switchFadeLength = 256;
    AbsorptionCascade outgoing;
    int fadeRemaining = 0;
    int fadeLength = switchFadeLength;
    int activeChannels = 0;
    int historyPosition = 0;
    float inputHistory[maxChannels][switchHistoryLength] {};
    int samplesSinceBoundary = 0; // inputs since the last boundary, set when a redesign is due

    // The cascade as it was at each of the last redesign boundaries (a ring, newest at
    // newestBoundary), and when each was: inputs counted from preparation up to it.
    static constexpr int boundaryRingSize = 32;
    AbsorptionCascade atBoundary[boundaryRingSize];
    long long boundaryTime[boundaryRingSize] {};
    int newestBoundary = 0, boundaryCount = 0;
    long long inputsSeen = 0; // up to the present redesign

    // A redesign whose inputs moved more than this since the one before (in any normalised
    // input: the whole range in about 1.3 s) is a fast change, as a thrown control or a preset
    // makes: its new cascade runs in over the last 16 ms, in which the transient of Classic's
    // slowest poles (about 80 Hz) decays some 50 dB, or 8 ms for Precise, whose slowest
    // sections keep their integrator states (at rates above 126 kHz the ring's 32 redesigns cap
    // the run-in), and fades in linearly. Slower changes run in over the interval and fade in by
    // a smoothstep. The inputs of the last redesign, designed or not, are kept to tell.
    static constexpr float fastChangePerRedesign = 1.0e-3f;
    static constexpr double fastRunInSecondsClassic = 0.016, fastRunInSecondsPrecise = 0.008;
    DesignInputs lastInputs {};
    bool linearFade = false;

    // The samples between two redesigns run through the cascade as one run, unless one of them
    // is non-finite or larger than this: a cascade would have to amplify such an input 3e8 times
    // to overflow single precision, so nothing turns non-finite within a run and no recovery is
    // due between its samples.
    static constexpr float largestOrdinaryInput = 1.0e30f;
    // Set when the cascade ran over a history holding a larger or non-finite input, or came out
    // of it non-finite (it runs over it without recovering, maybe from a state taken before a
    // recovery): the next run then goes sample by sample.
    bool cascadeMayHoldNonFinite = false;

    // Working memory of the designs, kept here so a redesign on the audio thread never allocates.
    ClassicDesign classic;
    AnchorTargetCache classicAir; // the band coefficients of the Classic anchors for the current air
    PreciseDesigner precise;

    // A design with the same key as the last one installs the same coefficients, so it is skipped.
    DesignKey lastDesign {};
    bool hasLastDesign = false;

    // Diagnostic tables leave the audio thread through this channel. The last table is kept: a
    // design with the same inputs has the same table, which is handed on again without designing.
    DiagnosticChannel diagnostics;
    DiagnosticTable lastTable;
    bool lastDesignHasTable = false;

    // The level drop and gain factors of the last sample, recomputed only when their inputs move.
    LevelDropInputs levelDrop { -1.0f, -1.0f };
    float levelGain = -1.0f;
    double dropFactor = 1.0, gainFactor = 0.0;

    // The sound's travel time: the delay in use (null while travel is off and faded out), and
    // where it comes from and goes back to.
    TravelMemory* travelMemory = nullptr;
    TravelDelay* travelDelay = nullptr;

    // The ground's reflection (GroundStage), the choice for the next redesign, the air its
    // filter was last designed for, and the distance then (for the travel time's slope).
    Ground groundChoice = Ground::off;
    GroundStage ground;
    AirTerms groundAir {};
    DesignInputs groundAirInputs { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    double lastGroundMetres = -1.0;

    float peaks[maxChannels] {};
};
} // namespace farsound
