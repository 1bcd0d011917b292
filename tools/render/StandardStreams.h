#pragma once

#include <juce_core/juce_core.h>

// The renderer's ends of a pipe: a WAV stream read whole from standard input, and one written
// to standard output.
namespace farsound::render
{
// Everything on standard input. A WAV stream written to a pipe cannot say how long it is:
// its data chunk then declares a length it does not have (commonly 0 or 0xFFFFFFFF), which is
// set to what arrived.
juce::MemoryBlock readStandardInput();

// Corrects the RIFF and data chunk lengths of a WAV stream to what the block holds.
void fitWavLengthsToData (juce::MemoryBlock& wav);

bool writeStandardOutput (const juce::MemoryBlock& data);
} // namespace farsound::render
