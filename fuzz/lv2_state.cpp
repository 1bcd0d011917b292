// A state handed back by an LV2 host: the text the LV2 wrapper stored (the state block as
// "<size>.<base64>"), decoded as the plug-in's LV2 wrapper decodes it when the host restores the
// plug-in (through decodeLv2StateText, which refuses a size the text cannot hold), then given to
// setStateInformation. The block's own reading is the state target's; this one covers the
// decoding in front of it.

#include "processor/Lv2StateText.h"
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

    // As the wrapper's state restore does with the host's string property.
    juce::String text (reinterpret_cast<const char*> (data), size);
    juce::MemoryBlock block;
    if (farsound::decodeLv2StateText (text, block))
        processor.setStateInformation (block.getData(), (int) block.getSize());
    return 0;
}
