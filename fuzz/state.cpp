// A state block handed back by a host (VST3 and LV2 both end in setStateInformation), into a
// processor whose parameters hold known values. Afterwards the parameters are all unchanged
// (the block was refused) or all hold a valid state's values: finite, in 0..1, the design 0 or
// 1. The state the plug-in then saves loads into a fresh processor to the same values.

#include "dsp/ParameterScales.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr std::array<const char*, 7> parameterIds { farsound::ids::distance, farsound::ids::temperature,
                                                    farsound::ids::humidity, farsound::ids::distanceAtt,
                                                    farsound::ids::dryWet, farsound::ids::gain,
                                                    farsound::ids::design };
// Valid values that no parameter has by default (the design: Precise).
constexpr std::array<float, 7> knownValues { 0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.8f, 1.0f };

struct Values
{
    std::array<float, 7> raw {}, normalised {};
};

Values valuesOf (FarsoundAudioProcessor& p)
{
    Values v;
    for (size_t i = 0; i < parameterIds.size(); ++i)
    {
        v.raw[i] = p.apvts.getRawParameterValue (parameterIds[i])->load();
        v.normalised[i] = p.apvts.getParameter (parameterIds[i])->getValue();
    }
    return v;
}

bool isValid (const Values& v)
{
    for (size_t i = 0; i < parameterIds.size(); ++i)
    {
        const bool isDesign = i + 1 == parameterIds.size();
        for (const float x : { v.raw[i], v.normalised[i] })
            if (! std::isfinite (x) || x < 0.0f || x > 1.0f || (isDesign && x != 0.0f && x != 1.0f))
                return false;
    }
    return true;
}

bool isUnchanged (const Values& v)
{
    for (size_t i = 0; i < parameterIds.size(); ++i)
        if (v.raw[i] != knownValues[i] || v.normalised[i] != knownValues[i])
            return false;
    return true;
}

bool sameValues (const Values& a, const Values& b)
{
    return a.raw == b.raw && a.normalised == b.normalised;
}

void print (const char* heading, const Values& v)
{
    std::fprintf (stderr, "%s\n", heading);
    for (size_t i = 0; i < parameterIds.size(); ++i)
        std::fprintf (stderr, "  %s: raw %.9g, normalised %.9g\n", parameterIds[i], (double) v.raw[i], (double) v.normalised[i]);
}

[[noreturn]] void fail (const char* what, const Values& v, const Values* expected = nullptr)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    print ("values:", v);
    if (expected != nullptr)
        print ("expected:", *expected);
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
    for (size_t i = 0; i < parameterIds.size(); ++i)
        processor.apvts.getParameter (parameterIds[i])->setValueNotifyingHost (knownValues[i]);
    if (! isUnchanged (valuesOf (processor)))
        fail ("the known values did not take", valuesOf (processor));

    processor.setStateInformation (data, (int) size);
    const auto restored = valuesOf (processor);
    if (! isUnchanged (restored) && ! isValid (restored))
        fail ("a parameter holds an invalid value after the state", restored);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    FarsoundAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto reloaded = valuesOf (fresh);
    if (! sameValues (reloaded, restored))
        fail ("the saved state loads back to other values", reloaded, &restored);
    return 0;
}
