// A WAV stream on the renderer's standard input, whose chunk lengths may lie: opened and read as
// it arrives, as a render reads it.

#include "AudioReading.h"
#include "InputReader.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (farsound::render::openInput (juce::File(), &stream, false, reader).isEmpty())
        farsound::fuzzing::readLikeARender (*reader);
    return 0;
}
