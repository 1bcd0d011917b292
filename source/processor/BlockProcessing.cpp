// The host's side of the audio path: the parameters' values to the engine, the host's buffer
// through it, and what it did back to the editor.

#include "processor/PluginProcessor.h"

farsound::ParameterValues FarsoundAudioProcessor::parameterValues() const noexcept
{
    farsound::ParameterValues values;
    for (size_t i = 0; i < parameters.size(); ++i)
        values[i] = parameters[i]->getValue();
    return values;
}

void FarsoundAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels()), parameterValues(), &travelMemory);
    stateRestoredSincePrepare = false;
    runningTravelDelay = false;
}

void FarsoundAudioProcessor::releaseResources()
{
    engine.release();
    runningTravelDelay = false;
    travelMemory.release();
}

void FarsoundAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A state restored after prepareToPlay but before the first sample (LV2 hosts restore a
    // project's state only after the plug-in has been prepared) starts from its values instead
    // of gliding to them from the defaults.
    engine.setTargets (parameterValues(), engine.redesignCounter() == 0 && stateRestoredSincePrepare.exchange (false));
    engine.setOffline (isNonRealtime());

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    for (int ch = numIn; ch < numOut; ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    const int numProcessed = juce::jmin (numIn, numOut, buffer.getNumChannels(), numChannelsProcessed);
    engine.process (buffer.getArrayOfWritePointers(), numProcessed, buffer.getNumSamples());

    runningTravelDelay.store (engine.runsTravelDelay(), std::memory_order_relaxed);
    leftPeak.store (engine.lastPeak (0), std::memory_order_relaxed);
    rightPeak.store (engine.lastPeak (1), std::memory_order_relaxed);
}

void FarsoundAudioProcessor::updateFilterCoefficients (float distance, float temperature, float humidity, float dryWet)
{
    engine.updateFilterCoefficients ({ distance, temperature, humidity, dryWet, engine.designAltitude() });
}
