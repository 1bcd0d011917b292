// An audio file given to the renderer, from memory: its bytes as a WAV, an AIFF and a FLAC file,
// opened as the renderer opens its input (by the name's extension, then the content). Of what
// opens, the samples are read in blocks as a render reads them.

#include "AudioReading.h"
#include "InputReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock content (data, size);
    for (const char* name : { "/input.wav", "/input.aiff", "/input.flac" })
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        if (farsound::render::openInputData (juce::File (name), content, reader).isEmpty())
            farsound::fuzzing::readLikeARender (*reader);
    }
    return 0;
}
