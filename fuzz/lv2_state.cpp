// A state handed back by an LV2 host: the text the LV2 wrapper stored (the state block as
// "<size>.<base64>"), decoded as JUCE's LV2 wrapper decodes it when the host restores the
// plug-in, then given to setStateInformation. The block's own reading is the state target's;
// this one covers the decoding in front of it, which is JUCE's alone.
//
// Known: JUCE's decoder (MemoryBlock::fromBase64Encoding, JUCE 7.0.5 and 8.0.12) allocates the
// size before the dot as it stands. A negative one ("-1.AAAA") asks for SIZE_MAX bytes: the
// allocation fails and the decoder writes through the null pointer, so a host that restores
// such a text crashes; a size of 2000000000 takes 2 GB. The fuzzer finds it within seconds,
// which is why scripts/fuzz.sh runs this target only when it is named.

#include "processor/PluginProcessor.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never deleted: destroyed at exit, it would free JUCE's list of objects deleted at shutdown
    // after that list itself is gone.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FarsoundAudioProcessor processor;

    // As the wrapper's state retrieve does with the host's string property.
    juce::String text (reinterpret_cast<const char*> (data), size);
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    return 0;
}
