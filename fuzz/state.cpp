// A state block handed back by a host (VST3 and LV2 both end in setStateInformation), into a
// processor whose parameters hold known values. Afterwards the parameters are all unchanged
// (the block was refused) or all hold a valid state's values: finite and in range (normalised
// in 0..1), a choice such as the design one of its choices. The state the plug-in then saves
// loads into a fresh processor to the same values.

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Every parameter the processor has, raw (in its own range) and normalised.
struct Values
{
    std::vector<float> raw, normalised;
    bool operator== (const Values& other) const { return raw == other.raw && normalised == other.normalised; }
};

std::vector<juce::RangedAudioParameter*> parametersOf (FarsoundAudioProcessor& p)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameters.push_back (ranged);
    return parameters;
}

Values valuesOf (FarsoundAudioProcessor& p)
{
    Values v;
    for (auto* parameter : parametersOf (p))
    {
        v.raw.push_back (p.apvts.getRawParameterValue (parameter->paramID)->load());
        v.normalised.push_back (parameter->getValue());
    }
    return v;
}

// Valid values that no parameter has by default: a choice its last, the others spread over
// their range.
void setKnownValues (FarsoundAudioProcessor& p)
{
    const auto parameters = parametersOf (p);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const bool choice = dynamic_cast<juce::AudioParameterChoice*> (parameters[i]) != nullptr;
        parameters[i]->setValueNotifyingHost (choice ? 1.0f : 0.1f + 0.8f * (float) (i % 7) / 7.0f);
    }
}

// Each value finite and in its range, normalised in 0..1; a choice, an integer or a switch on
// one of its steps.
bool isValid (FarsoundAudioProcessor& p, const Values& v)
{
    const auto parameters = parametersOf (p);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& range = parameters[i]->getNormalisableRange();
        const bool stepped = dynamic_cast<juce::AudioParameterChoice*> (parameters[i]) != nullptr
                             || dynamic_cast<juce::AudioParameterInt*> (parameters[i]) != nullptr
                             || dynamic_cast<juce::AudioParameterBool*> (parameters[i]) != nullptr;
        const float raw = v.raw[i], normalised = v.normalised[i];
        if (! std::isfinite (raw) || ! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f || raw < range.start
            || raw > range.end || (stepped && raw != std::round (raw)))
            return false;
    }
    return true;
}

void print (FarsoundAudioProcessor& p, const char* heading, const Values& v)
{
    std::fprintf (stderr, "%s\n", heading);
    const auto parameters = parametersOf (p);
    for (size_t i = 0; i < parameters.size(); ++i)
        std::fprintf (stderr, "  %s: raw %.9g, normalised %.9g\n", parameters[i]->paramID.toRawUTF8(), (double) v.raw[i],
                      (double) v.normalised[i]);
}

[[noreturn]] void fail (FarsoundAudioProcessor& p, const char* what, const Values& v, const Values* expected = nullptr)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    print (p, "values:", v);
    if (expected != nullptr)
        print (p, "expected:", *expected);
    std::abort();
}
} // namespace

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
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    FarsoundAudioProcessor processor;
    setKnownValues (processor);
    const auto known = valuesOf (processor);
    if (! isValid (processor, known))
        fail (processor, "the known values are not valid", known);

    processor.setStateInformation (data, (int) size);
    const auto restored = valuesOf (processor);
    if (! (restored == known) && ! isValid (processor, restored))
        fail (processor, "a parameter holds an invalid value after the state", restored);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    FarsoundAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto reloaded = valuesOf (fresh);
    if (! (reloaded == restored))
        fail (processor, "the saved state loads back to other values", reloaded, &restored);
    return 0;
}
