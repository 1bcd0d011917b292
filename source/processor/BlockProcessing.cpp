// Per-block processing: parameter smoothing, the redesign cadence, the cascade, the level drop,
// the output gain and the travel time. Runs on the audio thread: no allocation, no locks.

#include "processor/PluginProcessor.h"

#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <algorithm>

#include <cmath>

void FarsoundAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;

    for (auto* smoother : { &distanceSmoothed, &temperatureSmoothed, &humiditySmoothed, &distanceAttSmoothed, &dryWetSmoothed,
                            &gainSmoothed, &altitudeSmoothed })
        smoother->reset (currentSampleRate, smoothingSeconds);
    travelDistanceSmoothed.reset (currentSampleRate, smoothingSeconds);
    followParameters (true);

    cascade.clear();
    fadeRemaining = 0;
    diagnostics.open();
    for (auto& channel : inputHistory)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    hasLastDesign = false; // the first design of a preparation installs without a fade
    preciseDesigner.prepare (currentSampleRate);
    if (chosenDesign() == farsound::Design::precise)
    {
        // Off the audio thread: the first design of a new rate may iterate to the end.
        farsound::SectionList first;
        preciseDesigner.designConverged (
            { distanceParam->load(), temperatureParam->load(), humidityParam->load(), dryWetParam->load(), altitudeParam->load() }, first);
    }
    stateRestoredSincePrepare = false;

    // The travel delay, made now when travel is on.
    travelDelay = nullptr;
    runningTravelDelay = false;
    travelMemory.prepare (juce::jlimit (1, numChannelsProcessed, juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels())),
                          currentSampleRate);

    samplesSinceBoundary = 0;
    designAltitude = altitudeSmoothed.getCurrentValue();
    updateFilterCoefficients (distanceParam->load(), temperatureParam->load(), humidityParam->load(), dryWetParam->load());
    markRedesignBoundary();
    coeffUpdateCounter = 0;
}

void FarsoundAudioProcessor::releaseResources()
{
    diagnostics.writePending();
    travelDelay = nullptr;
    runningTravelDelay = false;
    travelMemory.release();
}

void FarsoundAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A state restored after prepareToPlay but before the first sample (LV2 hosts restore a
    // project's state only after the plug-in has been prepared) starts from its values instead
    // of ramping to them from the defaults.
    followParameters (coeffUpdateCounter == 0 && stateRestoredSincePrepare.exchange (false));

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numProcessed = juce::jmin (numIn, numOut, buffer.getNumChannels(), numChannelsProcessed);
    takeOrReturnTravelDelay (chosenTravel());
    processSamples (buffer, numProcessed);
}

// A delay is taken once it is ready after travel is switched on (its output fades in from the
// undelayed sound), and handed back once it has faded out after travel is switched off. One made
// in prepareToPlay starts delayed from the first sample: nothing has arrived yet.
void FarsoundAudioProcessor::takeOrReturnTravelDelay (farsound::Travel mode) noexcept
{
    if (travelDelay == nullptr && mode != farsound::Travel::off)
    {
        travelDelay = travelMemory.take();
        if (travelDelay != nullptr && coeffUpdateCounter == 0)
            travelDelay->startWithoutFade();
    }
    else if (travelDelay != nullptr && travelDelay->isIdle() && travelMemory.giveBack (travelDelay))
        travelDelay = nullptr;
    runningTravelDelay.store (travelDelay != nullptr, std::memory_order_relaxed);
}

void FarsoundAudioProcessor::followParameters (bool jump) noexcept
{
    const std::pair<Smoother*, std::atomic<float>*> pairs[] = {
        { &distanceSmoothed, distanceParam },       { &temperatureSmoothed, temperatureParam }, { &humiditySmoothed, humidityParam },
        { &distanceAttSmoothed, distanceAttParam }, { &dryWetSmoothed, dryWetParam },           { &gainSmoothed, gainParam },
        { &altitudeSmoothed, altitudeParam },
    };
    for (const auto& [smoother, param] : pairs)
    {
        if (jump)
            smoother->setCurrentAndTargetValue (param->load());
        else
            smoother->setTargetValue (param->load());
    }
    if (jump)
        travelDistanceSmoothed.setCurrentAndTargetValue (distanceParam->load());
    else
        travelDistanceSmoothed.setTargetValue (distanceParam->load());
}

void FarsoundAudioProcessor::updateLevelFactors (float d, float a, float g) noexcept
{
    using farsound::exactlyEqual;
    if (! exactlyEqual (d, levelDistance) || ! exactlyEqual (a, levelDistanceAtt))
    {
        levelDistance = d;
        levelDistanceAtt = a;
        dropFactor = farsound::scales::levelDropFactor (d, a);
    }

    if (! exactlyEqual (g, levelGain))
    {
        levelGain = g;
        gainFactor = farsound::scales::outputGainFactor (g);
    }
}

void FarsoundAudioProcessor::processSamples (juce::AudioBuffer<float>& buffer, int numProcessed) noexcept
{
    // One body for mono and stereo; the channel count is a constant inside it.
    if (numProcessed == 2)
        processChannels<2> (buffer);
    else if (numProcessed == 1)
        processChannels<1> (buffer);
    else
        processChannels<0> (buffer);
}

// The samples up to the next redesign: where they start in the block, and what each step hands
// the next. The channels' samples alternate in x.
struct FarsoundAudioProcessor::SampleRun
{
    int start = 0, length = 0;
    double x[redesignInterval * numChannelsProcessed];
    double gains[redesignInterval], drops[redesignInterval], knotTargets[redesignInterval];
};

template <int numChannels>
void FarsoundAudioProcessor::processChannels (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    float* channels[numChannelsProcessed] {};
    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c);
    float peaks[numChannelsProcessed] {};
    activeChannels = numChannels;
    const auto travel = chosenTravel();

    // A run: first the controls of each sample (a redesign falls on a run's first sample only),
    // then the cascade over the whole run with the level and gain, then the travel delay.
    SampleRun run;
    for (run.start = 0; run.start < numSamples; run.start += run.length)
    {
        const int untilRedesign = coeffUpdateCounter == 0 || coeffUpdateCounter >= redesignInterval ? redesignInterval
                                                                                                    : redesignInterval - coeffUpdateCounter;
        run.length = juce::jmin (untilRedesign, numSamples - run.start);
        const bool ordinary = followControls<numChannels> (run, channels);
        filterRun<numChannels> (run, ordinary, channels, peaks);
        if (travelDelay != nullptr)
            delayRun<numChannels> (run, channels, travel, peaks);
    }

    leftPeak.store (peaks[0], std::memory_order_relaxed);
    rightPeak.store (peaks[1], std::memory_order_relaxed);
}

// Steps the smoothers through the run, redesigning on its first sample when one is due, and
// gathers the run's input, its level factors and the travel delay's knots. Returns whether every
// input sample is finite and of ordinary size.
template <int numChannels>
bool FarsoundAudioProcessor::followControls (SampleRun& run, float* const* channels) noexcept
{
    bool ordinary = true;
    for (int j = 0; j < run.length; ++j)
    {
        const float d = distanceSmoothed.getNextValue();
        const float t = temperatureSmoothed.getNextValue();
        const float h = humiditySmoothed.getNextValue();
        const float a = distanceAttSmoothed.getNextValue();
        const float w = dryWetSmoothed.getNextValue();
        const float g = gainSmoothed.getNextValue();
        designAltitude = altitudeSmoothed.getNextValue();

        const double travelDistance = travelDistanceSmoothed.getNextValue();
        // The travel time's target where the delay takes one: the source's distance when
        // it emits the sample going in now.
        if (travelDelay != nullptr && travelDelay->knotDueAfter (j))
            run.knotTargets[j] = farsound::travelSeconds (travelDistance, t, h, designAltitude) * currentSampleRate;

        const int old = coeffUpdateCounter;
        coeffUpdateCounter = old + 1;
        if (old == 0 || old >= redesignInterval)
        {
            samplesSinceBoundary = old;
            updateFilterCoefficients (d, t, h, w);
            markRedesignBoundary();
            coeffUpdateCounter = 1;
        }

        updateLevelFactors (d, a, g);
        run.gains[j] = gainFactor;
        run.drops[j] = dropFactor;

        for (int c = 0; c < numChannels; ++c)
        {
            const float v = channels[c][run.start + j];
            run.x[j * numChannels + c] = (double) v;
            inputHistory[c][historyPosition] = v;
            ordinary = ordinary && std::abs (v) <= largestOrdinaryInput;
        }
        historyPosition = (historyPosition + 1) % switchHistoryLength;
    }
    return ordinary;
}

// The cascade over the run, then the level and gain into the block. A run with a non-finite or
// huge input (or after the cascade ran over one) goes sample by sample, so that the cascades
// recover from a non-finite output before the next sample. Inlined into the block's loop: out of
// line, its loops cost about a twentieth of a steady stereo block.
template <int numChannels>
forcedinline void FarsoundAudioProcessor::filterRun (SampleRun& run, bool ordinary, float* const* channels, float* peaks) noexcept
{
    ordinary = ordinary && ! cascadeMayHoldNonFinite;
    cascadeMayHoldNonFinite = false;
    const int piece = ordinary ? run.length : 1;
    float runPeaks[numChannelsProcessed] {}; // local: the block's samples cannot overwrite them
    for (int from = 0; from < run.length; from += piece)
    {
        double* frames = run.x + from * numChannels;
        if (fadeRemaining > 0)
            crossfadeCascades<numChannels> (frames, piece);
        else
            cascade.process (frames, piece, numChannels);

        bool finite = true;
        for (int j = from; j < from + piece; ++j)
            for (int c = 0; c < numChannels; ++c)
            {
                auto out = (float) (run.gains[j] * (run.drops[j] * run.x[j * numChannels + c]));
                if (! std::isfinite (out))
                {
                    // A non-finite input (or an overflow) must not reach the host's output,
                    // where it would poison whatever follows the plug-in.
                    out = 0.0f;
                    finite = false;
                }
                channels[c][run.start + j] = out;
                runPeaks[c] = juce::jmax (runPeaks[c], std::abs (out));
            }
        if (! finite)
        {
            cascade.recoverFromNonFiniteState();
            outgoing.recoverFromNonFiniteState();
        }
    }
    if (travelDelay == nullptr) // else the peaks are the delay's output's
        for (int c = 0; c < numChannels; ++c)
            peaks[c] = juce::jmax (peaks[c], runPeaks[c]);
}

// The cascade over count frames in place while a switch of design fades: the outgoing cascade
// runs beside it and the two are blended.
template <int numChannels>
void FarsoundAudioProcessor::crossfadeCascades (double* frames, int count) noexcept
{
    const int fading = juce::jmin (count, fadeRemaining);
    double previous[redesignInterval * numChannelsProcessed];
    std::copy (frames, frames + fading * numChannels, previous);
    outgoing.process (previous, fading, numChannels);
    cascade.process (frames, count, numChannels);
    for (int j = 0; j < fading; ++j)
    {
        // Smoothstep: the output's slope has no corner where the fade begins or ends,
        // so a change of level between the cascades does not click.
        const double t = 1.0 - (double) --fadeRemaining / fadeLength;
        const double toNew = t * t * (3.0 - 2.0 * t);
        for (int c = 0; c < numChannels; ++c)
        {
            auto& v = frames[j * numChannels + c];
            v = previous[j * numChannels + c] + toNew * (v - previous[j * numChannels + c]);
        }
    }
}

// The run's output through the travel delay, frame by frame, with the knots gathered for it.
template <int numChannels>
void FarsoundAudioProcessor::delayRun (const SampleRun& run, float* const* channels, farsound::Travel travel, float* peaks) noexcept
{
    for (int j = 0; j < run.length; ++j)
    {
        if (travelDelay->knotDue())
            travelDelay->addKnot (run.knotTargets[j]);
        float frame[numChannelsProcessed] {};
        for (int c = 0; c < numChannels; ++c)
            frame[c] = channels[c][run.start + j];
        travelDelay->process (frame, numChannels, travel);
        for (int c = 0; c < numChannels; ++c)
        {
            channels[c][run.start + j] = frame[c];
            peaks[c] = juce::jmax (peaks[c], std::abs (frame[c]));
        }
    }
}
