// The engine's block: the controls' glides, the redesign cadence, the cascade, the level drop,
// the output gain and the travel time. Runs on the audio thread: no allocation, no locks.

#include "Engine.h"

#include "SpeedOfSound.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__)
 #define FARSOUND_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
 #define FARSOUND_ALWAYS_INLINE inline
#endif

namespace farsound
{
// The samples up to the next redesign: where they start in the block, and what each step hands
// the next. The channels' samples alternate in x.
struct Engine::SampleRun
{
    int start = 0, length = 0;
    double x[redesignInterval * maxChannels];
    double gains[redesignInterval], drops[redesignInterval], knotTargets[redesignInterval];
};

void Engine::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    followDistance (std::max (numSamples, 0));
    takeOrReturnTravelDelay();
    // One body for mono and stereo; the channel count is a constant inside it.
    if (numChannels >= 2)
        processChannels<2> (channels, numSamples);
    else if (numChannels == 1)
        processChannels<1> (channels, numSamples);
    else
        processChannels<0> (channels, numSamples);
}

template <int numChannels>
void Engine::processChannels (float* const* channels, int numSamples) noexcept
{
    float blockPeaks[maxChannels] {};
    activeChannels = numChannels;

    // A run: first the controls of each sample (a redesign falls on a run's first sample only),
    // then the cascade over the whole run with the level and gain, then the travel delay.
    SampleRun run;
    for (run.start = 0; run.start < numSamples; run.start += run.length)
    {
        const int untilRedesign = coeffUpdateCounter == 0 || coeffUpdateCounter >= redesignInterval ? redesignInterval
                                                                                                    : redesignInterval - coeffUpdateCounter;
        run.length = std::min (untilRedesign, numSamples - run.start);
        const bool ordinary = followControls<numChannels> (run, channels);
        filterRun<numChannels> (run, ordinary, channels, blockPeaks);
        if (ground.isActive())
            groundRun<numChannels> (run, channels, blockPeaks);
        if (travelDelay != nullptr)
            delayRun<numChannels> (run, channels, blockPeaks);
    }

    peaks[0] = blockPeaks[0];
    peaks[1] = blockPeaks[1];
}

// Steps the smoothers through the run, redesigning on its first sample when one is due, and
// gathers the run's input, its level factors and the travel delay's knots. Returns whether every
// input sample is finite and of ordinary size.
template <int numChannels>
bool Engine::followControls (SampleRun& run, float* const* channels) noexcept
{
    bool ordinary = true;
    for (int j = 0; j < run.length; ++j)
    {
        if (! distanceMoves.empty() && ! travelMetres.isSmoothing())
            startNextDistanceMove();
        for (int i = 0; i < numGlides; ++i)
            controls[(size_t) glides[i]] = smoothers[(size_t) glides[i]].getNextValue();
        const auto inputs = designInputsOf (controls);

        const double travelled = travelMetres.getNextValue();
        // The travel time's target where the delay takes one: the source's distance when it
        // emits the sample going in now.
        if (travelDelay != nullptr && travelDelay->knotDueAfter (j))
            run.knotTargets[j] = travelled / speedOfSoundFromNormalised (inputs.temperature, inputs.humidity, inputs.altitude) * rate;

        const int old = coeffUpdateCounter;
        coeffUpdateCounter = old + 1;
        if (old == 0 || old >= redesignInterval)
        {
            samplesSinceBoundary = old;
            inputsSeen += old;
            updateFilterCoefficients (inputs);
            markRedesignBoundary();
            coeffUpdateCounter = 1;
            if (groundChoice != Ground::off || ground.isActive())
                ground.aim (groundSceneFor (inputs, travelled));
        }

        updateLevelFactors();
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
FARSOUND_ALWAYS_INLINE void Engine::filterRun (SampleRun& run, bool ordinary, float* const* channels, float* blockPeaks) noexcept
{
    ordinary = ordinary && ! cascadeMayHoldNonFinite;
    cascadeMayHoldNonFinite = false;
    const int piece = ordinary ? run.length : 1;
    float runPeaks[maxChannels] {}; // local: the block's samples cannot overwrite them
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
                    // where it would poison whatever follows.
                    out = 0.0f;
                    finite = false;
                }
                channels[c][run.start + j] = out;
                runPeaks[c] = std::max (runPeaks[c], std::abs (out));
            }
        if (! finite)
        {
            cascade.recoverFromNonFiniteState();
            outgoing.recoverFromNonFiniteState();
        }
    }
    if (travelDelay == nullptr && ! ground.isActive()) // else the peaks are the delay's or the ground's output's
        for (int c = 0; c < numChannels; ++c)
            blockPeaks[c] = std::max (blockPeaks[c], runPeaks[c]);
}

// The cascade over count frames in place while a new one fades in (a switch of design, a
// redesign): the outgoing cascade runs beside it and the two are blended.
template <int numChannels>
void Engine::crossfadeCascades (double* frames, int count) noexcept
{
    const int fading = std::min (count, fadeRemaining);
    double previous[redesignInterval * maxChannels];
    std::copy (frames, frames + fading * numChannels, previous);
    outgoing.process (previous, fading, numChannels);
    cascade.process (frames, count, numChannels);
    for (int j = 0; j < fading; ++j)
    {
        // Smoothstep: the output's slope has no corner where the fade begins or ends,
        // so a change of level between the cascades does not click. The fades of a fast change
        // follow one another and go linearly, so that their level moves as one ramp.
        const double t = 1.0 - (double) --fadeRemaining / fadeLength;
        const double toNew = linearFade ? t : t * t * (3.0 - 2.0 * t);
        for (int c = 0; c < numChannels; ++c)
        {
            auto& v = frames[j * numChannels + c];
            v = previous[j * numChannels + c] + toNew * (v - previous[j * numChannels + c]);
        }
    }
}

// The ground's reflection added to the run's output.
template <int numChannels>
void Engine::groundRun (const SampleRun& run, float* const* channels, float* blockPeaks) noexcept
{
    ground.process<numChannels> (channels, run.start, run.length);
    if (travelDelay == nullptr) // else the peaks are the delay's output's
        for (int j = run.start; j < run.start + run.length; ++j)
            for (int c = 0; c < numChannels; ++c)
                blockPeaks[c] = std::max (blockPeaks[c], std::abs (channels[c][j]));
}

// The run's output through the travel delay, frame by frame, with the knots gathered for it.
template <int numChannels>
void Engine::delayRun (const SampleRun& run, float* const* channels, float* blockPeaks) noexcept
{
    for (int j = 0; j < run.length; ++j)
    {
        if (travelDelay->knotDue())
            travelDelay->addKnot (run.knotTargets[j]);
        float frame[maxChannels] {};
        for (int c = 0; c < numChannels; ++c)
            frame[c] = channels[c][run.start + j];
        travelDelay->process (frame, numChannels, travel);
        for (int c = 0; c < numChannels; ++c)
        {
            channels[c][run.start + j] = frame[c];
            blockPeaks[c] = std::max (blockPeaks[c], std::abs (frame[c]));
        }
    }
}
} // namespace farsound
