#include "HostedPlugin.h"

#include "dsp/ParameterScales.h"

namespace farsound::hosting
{
juce::File builtBundle()
{
#ifdef FARSOUND_BUILT_VST3_BUNDLE
    return juce::File (FARSOUND_BUILT_VST3_BUNDLE);
#else
    return {};
#endif
}

juce::File defaultBundle()
{
    const auto built = builtBundle();
    if (built.isDirectory())
        return built;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Farsound.vst3");
}

LoadResult loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, int channels)
{
    LoadResult result;
    if (! bundle.exists())
    {
        result.error = "plug-in not found: " + bundle.getFullPathName();
        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        result.error = "not a loadable VST3 plug-in: " + bundle.getFullPathName();
        return result;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        result.error = "cannot load " + bundle.getFullPathName() + (error.isNotEmpty() ? ": " + error : juce::String());
        return result;
    }

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance->setBusesLayout (layout))
    {
        result.error = "the plug-in refuses " + juce::String (channels) + "-channel audio";
        return result;
    }

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    result.instance = std::move (instance);
    return result;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& idOrName)
{
    // VST3 hosting names parameters by number; the plug-in's own table maps IDs to names.
    const auto* info = findParameterInfo (idOrName.toRawUTF8());
    if (info == nullptr)
        return nullptr;
    for (auto* p : instance.getParameters())
        if (p->getName (256) == info->name)
            return p;
    return nullptr;
}

void settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int channels)
{
    juce::AudioBuffer<float> silence (channels, blockSize);
    silence.clear();
    juce::MidiBuffer none;
    instance.processBlock (silence, none);
    instance.releaseResources();
    instance.prepareToPlay (sampleRate, blockSize);
}
} // namespace farsound::hosting
