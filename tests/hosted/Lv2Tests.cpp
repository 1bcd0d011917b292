// The built Farsound.lv2: as Debian's lilv tools see it, and rendered and restored through
// JUCE's LV2 hosting.

#include "AudioWriter.h"
#include "HostedPlugin.h"
#include "dsp/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace farsound;

namespace
{
const juce::String pluginUri = "https://quillon.example/plugins/farsound";

// Runs a command with LV2_PATH set to the folder of the built bundle; its standard output.
juce::String runWithBuiltLv2 (const juce::StringArray& command)
{
    ::setenv ("LV2_PATH", hosting::builtLv2Bundle().getParentDirectory().getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return "cannot run " + command[0];
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return output;
}

juce::File writeNoise (const juce::File& file, double rate, int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random random (42);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    juce::WavAudioFormat wav;
    auto writer = createAudioWriter (wav, file.createOutputStream(), rate, channels, 32);
    writer->writeFromAudioSampleBuffer (b, 0, samples);
    return file;
}

juce::AudioBuffer<float> readAll (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}
} // namespace

TEST (Lv2, IdentityAndPortsAsLilvSeesThem)
{
    ASSERT_TRUE (hosting::builtLv2Bundle().isDirectory());
    EXPECT_EQ (runWithBuiltLv2 ({ "lv2ls" }).trim(), pluginUri);

    const auto info = runWithBuiltLv2 ({ "lv2info", pluginUri });
    EXPECT_TRUE (info.contains ("Name:              Farsound")) << info;
    EXPECT_TRUE (info.contains ("Author:            Quillon")) << info;
    EXPECT_TRUE (info.contains ("Author Email:      mailto:farsound@quillon.example\n")) << info;
    EXPECT_TRUE (info.contains ("Author Homepage:   https://quillon.example\n")) << info;
    // Each port's block ("Port N:" up to the next); lilv lists a port's classes in no set order.
    int audioIn = 0, audioOut = 0;
    juce::StringArray blocks;
    blocks.addTokens (info.fromFirstOccurrenceOf ("\tPort 0:", true, false).replace ("\n\tPort ", "\x01Port "), "\x01", "");
    for (const auto& block : blocks)
        if (block.contains ("lv2core#AudioPort"))
            (block.contains ("lv2core#InputPort") ? audioIn : audioOut) += 1;
    EXPECT_EQ (audioIn, 2);
    EXPECT_EQ (audioOut, 2);
    // The plug-in is a doap:Project too, the class of the doap properties that describe it.
    const auto dsp = hosting::builtLv2Bundle().getChildFile ("dsp.ttl");
    const auto triples = runWithBuiltLv2 ({ "sordi", dsp.getFullPathName(), "file://" + dsp.getFullPathName() });
    EXPECT_TRUE (
        triples.contains ("<" + pluginUri + "> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://usefulinc.com/ns/doap#Project> ."))
        << triples;
    // The one program VST3 hosts need is no LV2 preset.
    EXPECT_FALSE (hosting::builtLv2Bundle().getChildFile ("manifest.ttl").loadFileAsString().contains ("pset:Preset"));
}

TEST (Lv2, ContinuousParametersWithLabelsAndRanges)
{
    // The parameters are LV2 patch parameters, described in dsp.ttl; read as N-Triples.
    const auto dsp = hosting::builtLv2Bundle().getChildFile ("dsp.ttl");
    const auto triples = runWithBuiltLv2 ({ "sordi", dsp.getFullPathName(), "file://" + dsp.getFullPathName() });
    juce::StringArray lines;
    lines.addLines (triples);

    auto objectOf = [&] (const juce::String& subject, const char* predicate) {
        for (const auto& line : lines)
            if (line.startsWith (subject + " <" + predicate + "> "))
                return line.fromFirstOccurrenceOf (predicate + juce::String ("> "), false, false).upToLastOccurrenceOf (" .", false, false);
        return juce::String();
    };
    auto number = [] (const juce::String& literal) {
        return literal.unquoted().upToFirstOccurrenceOf ("\"", false, false).getFloatValue();
    };

    for (const auto& info : parameterRows())
    {
        if (info.isChoice())
            continue; // an enumeration of its choices, checked by the host test
        juce::String subject;
        for (const auto& line : lines)
            if (line.contains ("<http://www.w3.org/2000/01/rdf-schema#label> \"" + juce::String (info.name) + "\""))
                subject = line.upToFirstOccurrenceOf (" ", false, false);
        ASSERT_TRUE (subject.isNotEmpty()) << info.name;

        EXPECT_TRUE (triples.contains ("<http://lv2plug.in/ns/ext/patch#writable> " + subject + " .")) << info.name;
        EXPECT_EQ (number (objectOf (subject, "http://lv2plug.in/ns/lv2core#minimum")), 0.0f) << info.name;
        EXPECT_EQ (number (objectOf (subject, "http://lv2plug.in/ns/lv2core#maximum")), 1.0f) << info.name;
        EXPECT_NEAR (number (objectOf (subject, "http://lv2plug.in/ns/lv2core#default")), info.defaultValue, 1e-6) << info.name;
    }
}

// A host builds a choice's menu from its scale points and writes the value of the one picked; the
// plug-in reads a value in its range 0..last index as the nearest index. So the k-th choice's
// scale point must carry k (the wrapper wrote them spread over 0..1: Doppler 0.5, heard as Off).
TEST (Lv2, ChoiceScalePointsSelectWhatTheyName)
{
    const auto dsp = hosting::builtLv2Bundle().getChildFile ("dsp.ttl");
    juce::StringArray lines;
    lines.addLines (runWithBuiltLv2 ({ "sordi", dsp.getFullPathName(), "file://" + dsp.getFullPathName() }));
    auto objectsOf = [&] (const juce::String& subject, const char* predicate) {
        juce::StringArray objects;
        for (const auto& line : lines)
            if (line.startsWith (subject + " <" + predicate + "> "))
                objects.add (
                    line.fromFirstOccurrenceOf (predicate + juce::String ("> "), false, false).upToLastOccurrenceOf (" .", false, false));
        return objects;
    };
    auto number = [] (const juce::String& literal) {
        return literal.unquoted().upToFirstOccurrenceOf ("\"", false, false).getFloatValue();
    };
    const char* label = "http://www.w3.org/2000/01/rdf-schema#label";

    for (const auto& row : parameterRows())
    {
        if (! row.isChoice())
            continue;
        const auto subject = "<" + pluginUri + ":" + row.id + ">";
        ASSERT_EQ (objectsOf (subject, label).joinIntoString (""), "\"" + juce::String (row.name) + "\"");
        EXPECT_EQ (number (objectsOf (subject, "http://lv2plug.in/ns/lv2core#minimum")[0]), 0.0f) << row.name;
        EXPECT_EQ (number (objectsOf (subject, "http://lv2plug.in/ns/lv2core#maximum")[0]), (float) (row.numChoices - 1)) << row.name;

        const auto points = objectsOf (subject, "http://lv2plug.in/ns/lv2core#scalePoint");
        ASSERT_EQ (points.size(), row.numChoices) << row.name;
        for (const auto& point : points)
        {
            const auto name = objectsOf (point, label).joinIntoString ("").unquoted();
            const float value = number (objectsOf (point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value")[0]);
            const auto* choice = std::find_if (row.choices, row.choices + row.numChoices, [&] (const char* c) { return name == c; });
            ASSERT_NE (choice, row.choices + row.numChoices) << row.name << ": " << name;
            EXPECT_EQ (value, (float) (choice - row.choices)) << row.name << ": " << name;
        }
    }
}

// The same render through either bundle, with and without travel time: the LV2 host restores the
// plug-in's settings only after preparing it, and the delay must still run from the first sample.
// The LV2 bundle's ports are stereo: a mono input goes through both and keeps one channel.
TEST (Lv2, RendersTheSameAudioAsTheVst3)
{
    const juce::TemporaryFile folder;
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto stereo = writeNoise (dir.getChildFile ("noise.wav"), 48000.0, 2, 48000);
    const auto mono = writeNoise (dir.getChildFile ("mono.wav"), 48000.0, 1, 48000);

    const struct
    {
        juce::File input;
        juce::StringArray options;
    } settings[] = {
        { stereo,
          { "--distance", "1.2km", "--temperature", "5C", "--humidity", "30", "--distance-att", "3", "--dry-wet", "80", "--gain", "-4",
            "--distance-to", "40m" } },
        { stereo, { "--distance", "300m", "--travel", "doppler", "--dry-wet", "0" } },
        { stereo, { "--pass-by", "90km/h,15m", "--travel", "delay" } },
        { mono, { "--distance", "120m", "--temperature", "5C", "--distance-to", "40m", "--travel", "doppler" } },
    };
    for (const auto& setting : settings)
    {
        const auto& input = setting.input;
        const auto& options = setting.options;
        const auto render = [&] (const juce::File& bundle, const char* name) {
            const auto output = dir.getChildFile (name);
            output.deleteFile(); // the last setting's
            juce::StringArray command { FARSOUND_RENDER_EXE, input.getFullPathName(),  output.getFullPathName(),
                                        "--plugin",          bundle.getFullPathName(), "--quiet" };
            command.addArray (options);
            juce::ChildProcess process;
            process.start (command);
            const auto text = process.readAllProcessOutput();
            EXPECT_EQ (process.getExitCode(), 0u) << text;
            return readAll (output);
        };
        const auto what = input.getFileName() + " " + options.joinIntoString (" ");
        const auto vst3 = render (hosting::builtBundle(), "vst3.wav");
        const auto lv2 = render (hosting::builtLv2Bundle(), "lv2.wav");

        ASSERT_GE (lv2.getNumSamples(), 48000) << what;
        ASSERT_EQ (lv2.getNumSamples(), vst3.getNumSamples()) << what;
        ASSERT_EQ (lv2.getNumChannels(), vst3.getNumChannels()) << what;
        ASSERT_EQ (lv2.getNumChannels(), input == mono ? 1 : 2) << what;
        float largest = 0.0f;
        for (int c = 0; c < lv2.getNumChannels(); ++c)
            for (int i = 0; i < lv2.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (lv2.getSample (c, i) - vst3.getSample (c, i)));
        EXPECT_EQ (largest, 0.0f) << what;
        EXPECT_GT (lv2.getMagnitude (0, 0, 48000), 0.01f) << what;
    }
    dir.deleteRecursively();
}

TEST (Lv2, StateMovesBetweenInstances)
{
    auto source = hosting::loadPlugin (hosting::builtLv2Bundle(), 48000.0, 512, 2);
    ASSERT_NE (source.instance, nullptr) << source.error;
    // A value away from every default: choices their last, the others spread over 0..1.
    const auto& rows = parameterRows();
    auto valueOf = [&rows] (size_t i) { return rows[i].isChoice() ? 1.0f : 0.9f - 0.07f * (float) i; };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto* p = hosting::findParameter (*source.instance, rows[i].id);
        ASSERT_NE (p, nullptr) << rows[i].id;
        p->setValueNotifyingHost (valueOf (i));
    }
    // LV2 delivers parameter changes, and reports them back, with the next block.
    auto runOneBlock = [] (juce::AudioPluginInstance& p) {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        juce::MidiBuffer none;
        p.processBlock (silence, none);
    };
    runOneBlock (*source.instance);
    juce::MemoryBlock state;
    source.instance->getStateInformation (state);

    auto target = hosting::loadPlugin (hosting::builtLv2Bundle(), 48000.0, 512, 2);
    ASSERT_NE (target.instance, nullptr) << target.error;
    target.instance->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*target.instance);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR (hosting::findParameter (*target.instance, rows[i].id)->getValue(), valueOf (i), 1e-6) << rows[i].id;
}

// A project whose saved state is damaged or hostile: the text the wrapper decodes declares a size
// it cannot hold, or a negative one (which made JUCE's decoder ask for SIZE_MAX bytes and crash
// the host). The host keeps running and the plug-in keeps its settings.
TEST (Lv2, AHostileStateIsRefusedAndTheHostKeepsRunning)
{
    auto donor = hosting::loadPlugin (hosting::builtLv2Bundle(), 48000.0, 512, 2);
    ASSERT_NE (donor.instance, nullptr) << donor.error;
    juce::MemoryBlock saved;
    donor.instance->getStateInformation (saved);
    const auto text = saved.toString();
    const juce::String property = "StateString> \"";
    ASSERT_TRUE (text.contains (property)) << text;
    const auto before = text.upToFirstOccurrenceOf (property, true, false);
    const auto after = text.fromFirstOccurrenceOf (property, false, false).fromFirstOccurrenceOf ("\"", true, false);

    for (const char* hostile : { "-1.AAAA", "2000000000.AAAA", "99999999999999999999.AAAA", "417.", ".AAAA" })
    {
        auto p = hosting::loadPlugin (hosting::builtLv2Bundle(), 48000.0, 512, 2);
        ASSERT_NE (p.instance, nullptr) << p.error;
        auto* distance = hosting::findParameter (*p.instance, "distance");
        const float kept = distance->getValue();
        const auto state = before + hostile + after;
        p.instance->setStateInformation (state.toRawUTF8(), (int) state.getNumBytesAsUTF8());
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        juce::MidiBuffer none;
        p.instance->processBlock (silence, none);
        EXPECT_EQ (distance->getValue(), kept) << hostile;
    }
}
