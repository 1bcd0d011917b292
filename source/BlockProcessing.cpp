// Per-block processing: parameter smoothing, the redesign cadence, the cascade, the level drop
// and the output gain. Runs on the audio thread: no allocation, no locks.

#include "PluginProcessor.h"

#include <cmath>

namespace
{
float clampUnit (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// Runs one sample through sections [0, count) of one channel (transposed direct form II in
// double; each section hands a single-precision value to the next) and records each
// section's output.
inline double runSections (FilterSection* sections, double* outputs, int count, double x) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        auto& s = sections[k];
        const double y = s.s1 + s.b0 * x;
        s.s1 = s.s2 + (s.b1 * x - s.a1 * y);
        s.s2 = s.b2 * x - s.a2 * y;
        outputs[k] = y;
        x = (double) (float) y;
    }
    return x;
}

// The same for two channels at once, interleaved so the two dependency chains overlap.
inline void runSectionsStereo (FilterSection* left, FilterSection* right, double* leftOutputs, double* rightOutputs,
                               int count, double& x0, double& x1) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        auto& l = left[k];
        auto& r = right[k];
        const double y0 = l.s1 + l.b0 * x0;
        const double y1 = r.s1 + r.b0 * x1;
        l.s1 = l.s2 + (l.b1 * x0 - l.a1 * y0);
        r.s1 = r.s2 + (r.b1 * x1 - r.a1 * y1);
        l.s2 = l.b2 * x0 - l.a2 * y0;
        r.s2 = r.b2 * x1 - r.a2 * y1;
        leftOutputs[k] = y0;
        rightOutputs[k] = y1;
        x0 = (double) (float) y0;
        x1 = (double) (float) y1;
    }
}
} // namespace

void FarsoundAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;

    Smoother* smoothers[] = { &distanceSmoothed, &temperatureSmoothed, &humiditySmoothed,
                              &distanceAttSmoothed, &dryWetSmoothed, &gainSmoothed };
    std::atomic<float>* params[] = { distanceParam, temperatureParam, humidityParam,
                                     distanceAttParam, dryWetParam, gainParam };
    for (int i = 0; i < 6; ++i)
    {
        smoothers[i]->reset (currentSampleRate, smoothingSeconds);
        smoothers[i]->setCurrentAndTargetValue (params[i]->load());
    }

    clearFilterState();

    updateFilterCoefficients (distanceParam->load(), temperatureParam->load(), humidityParam->load(), dryWetParam->load());
    coeffUpdateCounter = 0;
}

void FarsoundAudioProcessor::releaseResources() {}

void FarsoundAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    distanceSmoothed.setTargetValue (distanceParam->load());
    temperatureSmoothed.setTargetValue (temperatureParam->load());
    humiditySmoothed.setTargetValue (humidityParam->load());
    distanceAttSmoothed.setTargetValue (distanceAttParam->load());
    dryWetSmoothed.setTargetValue (dryWetParam->load());
    gainSmoothed.setTargetValue (gainParam->load());

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numProcessed = juce::jmin (numIn, numOut, buffer.getNumChannels(), numChannelsProcessed);
    processSamples (buffer, numProcessed);
}

void FarsoundAudioProcessor::updateLevelFactors (float d, float a, float g) noexcept
{
    if (d != levelDistance || a != levelDistanceAtt)
    {
        levelDistance = d;
        levelDistanceAtt = a;
        const float x = clampUnit (d);
        const double metres = (double) (x * (x * (x * (x * 105600.0f)))) / 3.28084;
        const float slope = clampUnit (a) * (clampUnit (a) * -18.0f);
        const double dropDb = std::log2 (juce::jmax (metres, 1.0)) * (double) slope;
        dropFactor = dropDb > -100.0 ? std::pow (10.0, dropDb * 0.05) : 0.0;
    }

    if (g != levelGain)
    {
        levelGain = g;
        const float v = clampUnit (g);
        gainFactor = 0.0;
        if (v > 0.0f)
        {
            const float level = std::fma (std::log10 (v), 80.0f, 20.0f);
            if (level > -100.0f && std::isfinite (level))
                gainFactor = (double) std::pow (10.0f, level * 0.05f);
        }
    }
}

void FarsoundAudioProcessor::processSamples (juce::AudioBuffer<float>& buffer, int numProcessed) noexcept
{
    const int numSamples = buffer.getNumSamples();
    float* left = numProcessed >= 1 ? buffer.getWritePointer (0) : nullptr;
    float* right = numProcessed >= 2 ? buffer.getWritePointer (1) : nullptr;
    float leftMax = 0.0f, rightMax = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float d = distanceSmoothed.getNextValue();
        const float t = temperatureSmoothed.getNextValue();
        const float h = humiditySmoothed.getNextValue();
        const float a = distanceAttSmoothed.getNextValue();
        const float w = dryWetSmoothed.getNextValue();
        const float g = gainSmoothed.getNextValue();

        const int old = coeffUpdateCounter;
        coeffUpdateCounter = old + 1;
        if (old == 0 || old >= redesignInterval)
        {
            updateFilterCoefficients (d, t, h, w);
            coeffUpdateCounter = 1;
        }

        updateLevelFactors (d, a, g);

        const int slot = historySlot;
        historySlot ^= 1;
        if (right != nullptr)
        {
            double x0 = (double) left[i], x1 = (double) right[i];
            cascadeInput[slot][0] = x0;
            cascadeInput[slot][1] = x1;
            runSectionsStereo (filterSections[0], filterSections[1], sectionOutput[slot][0], sectionOutput[slot][1],
                               placedSections, x0, x1);
            const auto out0 = (float) (gainFactor * (dropFactor * x0));
            const auto out1 = (float) (gainFactor * (dropFactor * x1));
            left[i] = out0;
            right[i] = out1;
            if (! (std::isfinite (out0) && std::isfinite (out1)))
                recoverFromNonFiniteState();
            leftMax = juce::jmax (leftMax, std::abs (out0));
            rightMax = juce::jmax (rightMax, std::abs (out1));
        }
        else if (left != nullptr)
        {
            cascadeInput[slot][0] = (double) left[i];
            const double x0 = runSections (filterSections[0], sectionOutput[slot][0], placedSections, (double) left[i]);
            const auto out0 = (float) (gainFactor * (dropFactor * x0));
            left[i] = out0;
            leftMax = juce::jmax (leftMax, std::abs (out0));
            if (! std::isfinite (out0))
                recoverFromNonFiniteState();
        }
    }

    leftPeak.store (numProcessed >= 1 ? leftMax : 0.0f, std::memory_order_relaxed);
    rightPeak.store (numProcessed >= 2 ? rightMax : 0.0f, std::memory_order_relaxed);
}

void FarsoundAudioProcessor::recoverFromNonFiniteState() noexcept
{
    // A non-finite input sample (NaN or infinity) leaves non-finite values in the states and
    // the history, which would otherwise feed back for good. Clearing them lets the output
    // recover as soon as the input is finite again.
    auto finiteOrZero = [] (double& v) {
        if (! std::isfinite (v))
            v = 0.0;
    };
    for (auto& row : filterSections)
        for (auto& s : row)
            if (! (std::isfinite (s.s1) && std::isfinite (s.s2)))
                s.s1 = s.s2 = 0.0;
    for (auto& slot : sectionOutput)
        for (auto& row : slot)
            for (auto& v : row)
                finiteOrZero (v);
    for (auto& slot : cascadeInput)
        for (auto& v : slot)
            finiteOrZero (v);
}
