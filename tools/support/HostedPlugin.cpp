/*
 * Finds and loads the Farsound plug-in for offline hosting. bundleSearchPlaces lists the built
 * bundle when the build names one, then the home and system VST3 folders, and findBundle picks the
 * first that exists. loadPlugin chooses JUCE's LV2 or VST3 host by extension, describes the
 * bundle, creates an instance and sets a mono or stereo layout. findParameter reaches host
 * parameters through the ParameterTable names, and settle runs one silent block.
 */
#include "HostedPlugin.h"

#include "dsp/ParameterTable.h"

namespace farsound::hosting
{
namespace
{
#ifndef FARSOUND_BUILT_VST3_BUNDLE
 #define FARSOUND_BUILT_VST3_BUNDLE ""
#endif
#ifndef FARSOUND_BUILT_LV2_BUNDLE
 #define FARSOUND_BUILT_LV2_BUNDLE ""
#endif

// An undefined or relative path gives the empty File, so such builds have no built bundle.
juce::File fileOrNothing (const char* path) { return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(); }

// The plug-in URI that an LV2 bundle's manifest declares, or an empty string.
juce::String lv2PluginUri (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    // Walks each <...> IRI in the manifest and returns the first followed by "a lv2:Plugin";
    // "<urn:x> a lv2:Plugin" gives urn:x.
    for (int start = manifest.indexOfChar ('<'); start >= 0; start = manifest.indexOfChar (start + 1, '<'))
    {
        const int end = manifest.indexOfChar (start, '>');
        if (end < 0)
            break;
        const auto after = manifest.substring (end + 1).trimStart();
        if (after.startsWith ("a lv2:Plugin"))
            return manifest.substring (start + 1, end);
    }
    return {};
}

// JUCE's LV2 host always loads the standard LV2 folders first and keeps the first bundle it
// sees for a URI, so an installed copy of the same plug-in would be played instead.
juce::String installedLv2Conflict (const juce::File& bundle, juce::AudioPluginFormat& format)
{
    const auto places = format.getDefaultLocationsToSearch();
    for (int i = 0; i < places.getNumPaths(); ++i)
    {
        // Only a bundle with the same folder name in each default location is compared.
        const auto other = places[i].getChildFile (bundle.getFileName());
        if (other.isDirectory() && other != bundle && lv2PluginUri (other) == lv2PluginUri (bundle))
            return "another " + bundle.getFileName() + " with the same plug-in URI is installed at " + other.getFullPathName()
                   + ", and JUCE's LV2 host would load that one: use it, or remove it";
    }
    return {};
}

// The description of the plug-in in a bundle, or an error.
juce::String describe (const juce::File& bundle, juce::AudioPluginFormat& format, juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> types;
    if (bundle.hasFileExtension ("lv2"))
    {
        const auto uri = lv2PluginUri (bundle);
        if (uri.isEmpty())
            return "not an LV2 plug-in bundle (no plug-in in its manifest.ttl): " + bundle.getFullPathName();
        if (const auto conflict = installedLv2Conflict (bundle, format); conflict.isNotEmpty())
            return conflict;
        // The host scans the bundle's folder first, so that the URI can then be resolved to a
        // description.
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        format.findAllTypesForFile (types, uri);
    }
    else
        format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        return "not a loadable " + format.getName() + " plug-in: " + bundle.getFullPathName();
    // Only the first description found is used.
    description = *types[0];
    return {};
}
} // namespace

juce::File builtBundle() { return fileOrNothing (FARSOUND_BUILT_VST3_BUNDLE); }
juce::File builtLv2Bundle() { return fileOrNothing (FARSOUND_BUILT_LV2_BUNDLE); }

juce::Array<juce::File> bundleSearchPlaces (const juce::File& built, const juce::File& home, const juce::File& root)
{
    juce::Array<juce::File> places;
    // The built bundle is listed only when it exists; the installed places are always listed and
    // left to findBundle to check.
    if (built != juce::File() && built.isDirectory())
        places.add (built);
    places.add (home.getChildFile (".vst3/Farsound.vst3"));
    places.add (root.getChildFile ("usr/local/lib/vst3/Farsound.vst3"));
    places.add (root.getChildFile ("usr/lib/vst3/Farsound.vst3"));
    return places;
}

juce::Array<juce::File> bundleSearchPlaces()
{
    return bundleSearchPlaces (builtBundle(), juce::File::getSpecialLocation (juce::File::userHomeDirectory), juce::File ("/"));
}

FoundBundle findBundle (const juce::Array<juce::File>& places)
{
    juce::StringArray tried;
    for (const auto& place : places)
    {
        // The first existing directory wins; otherwise the error names every place tried.
        if (place.isDirectory())
            return { place, {} };
        tried.add (place.getFullPathName());
    }
    return { {}, "Farsound.vst3 not found; looked in " + tried.joinIntoString (", ") + " (name one with --plugin)" };
}

juce::String prepareForChannels (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int channels)
{
    // The instance is released before its layout changes and prepared again afterwards.
    instance.releaseResources();
    // Any count other than 1 asks for stereo on both input and output.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance.setBusesLayout (layout))
        return "the plug-in refuses " + juce::String (channels) + "-channel audio";
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);
    return {};
}

int prepareForInput (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int inputChannels, juce::String& error)
{
    error = prepareForChannels (instance, sampleRate, blockSize, inputChannels);
    if (error.isEmpty())
        return inputChannels;
    // Mono refused as mono is retried as stereo, giving 2 and no error; otherwise 0 is returned
    // with the first error.
    if (inputChannels == 1 && prepareForChannels (instance, sampleRate, blockSize, 2).isEmpty())
    {
        error = {};
        return 2;
    }
    return 0;
}

LoadResult loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, int channels)
{
    LoadResult result;
    if (! bundle.exists())
    {
        result.error = "plug-in not found: " + bundle.getFullPathName();
        return result;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    if (bundle.hasFileExtension ("lv2"))
        format = std::make_unique<juce::LV2PluginFormat>();
    else
        format = std::make_unique<juce::VST3PluginFormat>();

    juce::PluginDescription description;
    if (const auto error = describe (bundle, *format, description); error.isNotEmpty())
    {
        result.error = error;
        return result;
    }

    juce::String error;
    auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        // JUCE's own error text, when it gives one, follows the path.
        result.error = "cannot load " + bundle.getFullPathName() + (error.isNotEmpty() ? ": " + error : juce::String());
        return result;
    }

    if (const auto refused = prepareForChannels (*instance, sampleRate, blockSize, channels); refused.isNotEmpty())
    {
        result.error = refused;
        return result;
    }
    result.instance = std::move (instance);
    return result;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& idOrName)
{
    // Hosts name parameters by number; the plug-in's own table maps IDs to names.
    const auto* info = findParameterRow (idOrName.toStdString());
    // When the table has no row for idOrName, null is returned without searching the instance.
    if (info == nullptr)
        return nullptr;
    for (auto* p : instance.getParameters())
        if (p->getName (256) == info->name)
            return p;
    return nullptr;
}

void settle (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int channels)
{
    // The silent buffer has the prepared channel count and block size.
    juce::AudioBuffer<float> silence (channels, blockSize);
    silence.clear();
    juce::MidiBuffer none;
    instance.processBlock (silence, none);
    // After the silent block, the instance is released and prepared again at the same rate and
    // block size.
    instance.releaseResources();
    instance.prepareToPlay (sampleRate, blockSize);
}
} // namespace farsound::hosting
