#pragma once

#include <juce_core/juce_core.h>

namespace farsound
{
// The LV2 wrapper keeps the plug-in's state in the host's project as "<size>.<base64>" and
// decodes it with JUCE's decoder, which allocates the size before the dot as it stands: a host
// handing back "-1.AAAA" (a damaged or hostile project) asks for SIZE_MAX bytes and goes down
// before any of the plug-in's code runs. The wrapper is built to decode through this instead,
// which refuses a size that is not a plain number or that the text after the dot cannot hold.
// Any thread but the audio thread (hosts restore states off it).
bool decodeLv2StateText (const juce::String& text, juce::MemoryBlock& block);
} // namespace farsound
