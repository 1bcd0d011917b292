#pragma once

#include <juce_core/juce_core.h>

namespace Steinberg
{
class FUnknown;
}

namespace farsound
{
// The name a VST3 host gives for itself through its host-application interface ("Ardour",
// ...), or an empty string when it offers none.
juce::String vst3HostName (Steinberg::FUnknown* hostContext);
} // namespace farsound
