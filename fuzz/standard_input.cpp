// A WAV stream on the renderer's standard input, whose chunk lengths may lie: set to what
// arrived, then opened and read as a render reads it.

#include "AudioReading.h"
#include "InputReader.h"
#include "StandardStreams.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryBlock stream (data, size);
    farsound::render::fitWavLengthsToData (stream);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (farsound::render::openInput (juce::File(), &stream, reader).isEmpty())
        farsound::fuzzing::readLikeARender (*reader);
    return 0;
}
