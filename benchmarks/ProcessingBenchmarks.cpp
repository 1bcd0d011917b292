// Speed of the absorption model, the filter design and the block processing.
// The processing benchmarks report "core_%": CPU time as a percentage of the audio time
// processed (48 kHz stereo, 512-sample blocks, unless the name says 96k or Mono), i.e. the share
// of one core needed for real time, and "floor_x": CPU time per sample frame as a multiple of
// the SSE2 cascade floor's, measured in the same run (CascadeFloor.h).

#include "CascadeFloor.h"

#include "processor/PluginProcessor.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/GroundReflectionDesign.h"
#include "dsp/ParameterScales.h"
#include "dsp/PreciseDesign.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The grid's costliest design: 21 anchors and 20 sections.
constexpr float worstDistance = 0.98f, worstTemperature = 1.0f, worstHumidity = 0.0f;

void reportShareOfRealTime (benchmark::State& state, double rate = sampleRate)
{
    // Inverted iteration-invariant rates: CPU seconds per (audio seconds / 100), and per the
    // floor's CPU seconds for as many sample frames.
    const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["core_%"] = benchmark::Counter (blockSize / rate / 100.0, perIteration);
    state.counters["floor_x"] = benchmark::Counter (blockSize * benchmarks::floorSecondsPerFrame(), perIteration);
}

// A processor with one or two channels in and out.
void setChannels (FarsoundAudioProcessor& p, int channels)
{
    if (channels == 1)
        p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
}

void setParam (FarsoundAudioProcessor& p, const char* id, float value) { p.apvts.getParameter (id)->setValueNotifyingHost (value); }

using farsound::Design;
constexpr Design classic = Design::classic, precise = Design::precise;

void chooseDesign (FarsoundAudioProcessor& p, Design design)
{
    setParam (p, farsound::idOf (farsound::Parameter::design), design == precise ? 1.0f : 0.0f);
}

juce::AudioBuffer<float> noiseBlock (float amplitude = 0.25f, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, blockSize);
    juce::Random r (42);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, amplitude * (2.0f * r.nextFloat() - 1.0f));
    return b;
}
} // namespace

static void TargetAttenuation (benchmark::State& state)
{
    bool saturated = false;
    for (auto _ : state)
        benchmark::DoNotOptimize (
            farsound::targetAttenuationDb (5000.0, 0.31071383f, 0.625f, 0.7f, 1.0f, farsound::designCapDb, saturated));
}
BENCHMARK (TargetAttenuation);

static void Redesign (benchmark::State& state, Design design, float distance, float temperature, float humidity)
{
    FarsoundAudioProcessor p;
    chooseDesign (p, design);
    p.prepareToPlay (sampleRate, blockSize);
    // Alternate between two neighbouring distances so no design is skipped as a repeat.
    const float distances[2] = { distance, std::nextafter (distance, 0.0f) };
    int i = 0;
    for (auto _ : state)
    {
        p.updateFilterCoefficients (distances[i], temperature, humidity, 1.0f);
        i ^= 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE (Redesign, ClassicDefaults, classic, 0.31071383f, 0.625f, 0.7f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (Redesign, ClassicWorstCase, classic, worstDistance, worstTemperature, worstHumidity)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (Redesign, PreciseDefaults, precise, 0.31071383f, 0.625f, 0.7f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (Redesign, PreciseFar, precise, 0.95f, 0.9f, 0.1f)->Unit (benchmark::kMicrosecond);

// One ground reflection redesign at 48 kHz: Q and the air over the path difference on the
// fit's grid, then the least-squares weights. The distance alternates so nothing repeats;
// ground moving costs this once per 63 samples.
static void GroundRedesign (benchmark::State& state, farsound::Ground ground)
{
    farsound::GroundFitBasis basis;
    basis.prepare (sampleRate);
    const auto air = farsound::airTermsFromNormalised (0.625f, 0.7f);
    farsound::GroundReflectionInputs in;
    in.ground = ground;
    in.air = &air;
    const farsound::GroundPath paths[2] = { farsound::groundPath (100.0, 1.8, 1.5), farsound::groundPath (100.01, 1.8, 1.5) };
    farsound::GroundReflectionCoefficients coefficients;
    int i = 0;
    for (auto _ : state)
    {
        in.path = paths[i];
        in.spreading = farsound::sphericalSpreadingRatio (in.path);
        farsound::designGroundReflection (basis, in, coefficients);
        benchmark::DoNotOptimize (coefficients);
        i ^= 1;
    }
}
BENCHMARK_CAPTURE (GroundRedesign, Grass, farsound::Ground::grass)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (GroundRedesign, HardWithAir, farsound::Ground::hard)->Unit (benchmark::kMicrosecond);

// The Precise designer alone while the four inputs move as in ProcessMoving below: one design
// continuing from the one before, what a redesign that designs costs without installing it.
static void PreciseDesignMoving (benchmark::State& state)
{
    farsound::PreciseDesigner designer;
    designer.prepare (sampleRate);
    farsound::SectionList sections;
    designer.designConverged ({ 0.2f, 0.3f, 0.9f, 1.0f }, sections);
    int design = 0;
    for (auto _ : state)
    {
        const float phase = (float) (design++ % 2000) / 2000.0f;
        designer.design ({ 0.2f + 0.25f * phase, 0.3f + 0.5f * phase, 0.9f - 0.6f * phase, 1.0f - 0.3f * phase }, sections);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (PreciseDesignMoving)->Unit (benchmark::kMicrosecond);

// A design from scratch, as after a switch to Precise or a new sample rate.
static void PreciseFromScratch (benchmark::State& state)
{
    farsound::PreciseDesigner designer;
    designer.prepare (sampleRate);
    farsound::SectionList sections;
    for (auto _ : state)
    {
        designer.forget();
        designer.design ({ 0.31071383f, 0.625f, 0.7f, 1.0f }, sections);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (PreciseFromScratch)->Unit (benchmark::kMicrosecond);

static void ProcessSteady (benchmark::State& state, Design design, float amplitude,
                           float distance = farsound::defaultOf (farsound::Parameter::distance), int channels = 2)
{
    FarsoundAudioProcessor p;
    setChannels (p, channels);
    chooseDesign (p, design);
    setParam (p, "distance", distance);
    p.prepareToPlay (sampleRate, blockSize);
    const auto input = noiseBlock (amplitude, channels);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportShareOfRealTime (state);
}
BENCHMARK_CAPTURE (ProcessSteady, Noise, classic, 0.25f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessSteady, PreciseNoise, precise, 0.25f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessSteady, NoiseMono, classic, 0.25f, farsound::defaultOf (farsound::Parameter::distance), 1)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessSteady, PreciseNoiseMono, precise, 0.25f, farsound::defaultOf (farsound::Parameter::distance), 1)
    ->Unit (benchmark::kMicrosecond);
// Hostile inputs must not be much slower than ordinary ones.
BENCHMARK_CAPTURE (ProcessSteady, DenormalInput, classic, 1.0e-40f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessSteady, HugeInput, classic, 1.0e30f)->Unit (benchmark::kMicrosecond);
// Near 2 km every design hands a diagnostic table to the writer thread: a pair, just outside
// that window and inside it.
BENCHMARK_CAPTURE (ProcessSteady, OutsideDiagnosticWindow, classic, 0.25f, 0.48f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessSteady, InsideDiagnosticWindow, classic, 0.25f, 0.5f)->Unit (benchmark::kMicrosecond);

// What moves in ProcessMoving: all four design inputs, or the distance alone (a pass-by, a path, a
// recede: the air stays as it is).
enum class Motion
{
    allInputs,
    distanceOnly
};

static void ProcessMoving (benchmark::State& state, Design design, float fromDistance, float distanceRange, double rate = sampleRate,
                           int channels = 2, Motion motion = Motion::allInputs)
{
    FarsoundAudioProcessor p;
    setChannels (p, channels);
    chooseDesign (p, design);
    p.prepareToPlay (rate, blockSize);
    const auto input = noiseBlock (0.25f, channels);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    int block = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A slow sweep of the four design inputs (or of the distance alone): every block sets new
        // targets, so every redesign has new inputs.
        const float phase = (float) (block++ % 2000) / 2000.0f;
        setParam (p, "distance", fromDistance + distanceRange * phase);
        if (motion == Motion::allInputs)
        {
            setParam (p, "temperature", 0.3f + 0.5f * phase);
            setParam (p, "humidity", 0.9f - 0.6f * phase);
            setParam (p, "dryWet", 1.0f - 0.3f * phase);
        }
        buffer.makeCopyOf (input, true);
        state.ResumeTiming();

        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportShareOfRealTime (state, rate);
}
BENCHMARK_CAPTURE (ProcessMoving, Classic, classic, 0.2f, 0.25f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, Precise, precise, 0.2f, 0.25f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, ClassicDistanceOnly, classic, 0.2f, 0.25f, sampleRate, 2, Motion::distanceOnly)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, PreciseDistanceOnly, precise, 0.2f, 0.25f, sampleRate, 2, Motion::distanceOnly)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, ClassicMono, classic, 0.2f, 0.25f, sampleRate, 1)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, PreciseMono, precise, 0.2f, 0.25f, sampleRate, 1)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, Classic96k, classic, 0.2f, 0.25f, 96000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, Precise96k, precise, 0.2f, 0.25f, 96000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, ClassicMono96k, classic, 0.2f, 0.25f, 96000.0, 1)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, PreciseMono96k, precise, 0.2f, 0.25f, 96000.0, 1)->Unit (benchmark::kMicrosecond);
// The same motion of the other inputs with the distance moving just outside the diagnostic
// window, and inside it.
BENCHMARK_CAPTURE (ProcessMoving, ClassicOutsideDiagnosticWindow, classic, 0.47f, 0.01f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessMoving, ClassicInsideDiagnosticWindow, classic, 0.495f, 0.01f)->Unit (benchmark::kMicrosecond);

// The Classic design at 48 kHz stereo with one parameter set (a choice, as its normalised value)
// and the distance still or moving every block (the same motion of the distance alone as above).
static void ProcessWith (benchmark::State& state, farsound::Parameter parameter, float value, bool moving)
{
    FarsoundAudioProcessor p;
    setParam (p, farsound::idOf (parameter), value);
    p.prepareToPlay (sampleRate, blockSize);
    const auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = 0;
    for (auto _ : state)
    {
        // Pausing the clock costs more than copying a block: a still distance is timed as
        // ProcessSteady is, copy and all.
        if (moving)
        {
            state.PauseTiming();
            setParam (p, "distance", 0.2f + 0.25f * (float) (block++ % 2000) / 2000.0f);
            state.ResumeTiming();
        }
        buffer.makeCopyOf (input, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportShareOfRealTime (state);
}

// The travel time: off, Doppler and Delay with the distance moving.
static void ProcessTravel (benchmark::State& state, farsound::Travel travel)
{
    ProcessWith (state, farsound::Parameter::travel, farsound::normalisedChoice (farsound::Parameter::travel, (int) travel), true);
}
BENCHMARK_CAPTURE (ProcessTravel, OffMoving, farsound::Travel::off)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessTravel, DopplerMoving, farsound::Travel::doppler)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessTravel, DelayMoving, farsound::Travel::delay)->Unit (benchmark::kMicrosecond);

// The ground's reflection (grass, the default heights), steady and with the distance moving;
// beside them the same without it.
static void ProcessGround (benchmark::State& state, farsound::Ground ground, bool moving)
{
    ProcessWith (state, farsound::Parameter::ground, farsound::normalisedChoice (farsound::Parameter::ground, (int) ground), moving);
}
BENCHMARK_CAPTURE (ProcessGround, OffSteady, farsound::Ground::off, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessGround, GrassSteady, farsound::Ground::grass, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessGround, OffMoving, farsound::Ground::off, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (ProcessGround, GrassMoving, farsound::Ground::grass, true)->Unit (benchmark::kMicrosecond);
