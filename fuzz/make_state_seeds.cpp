// Writes the seed states of the state fuzzers' corpora, as the current code saves them, and an
// older state of six parameters (saved before the design choice existed): the blocks, and the
// same as the text the LV2 wrapper stores ("<size>.<base64>").
//   make_state_seeds STATE_DIR LV2_STATE_DIR

#include "dsp/ParameterScales.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace
{
using Setting = std::pair<const char*, float>;

juce::MemoryBlock stateWith (std::initializer_list<Setting> settings, bool withoutDesign = false)
{
    FarsoundAudioProcessor processor;
    for (const auto& [id, value] : settings)
        processor.apvts.getParameter (id)->setValueNotifyingHost (value);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    if (! withoutDesign)
        return block;

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (auto* design = xml->getChildByAttribute ("id", farsound::idOf (farsound::Parameter::design)))
        xml->removeChildElement (design, true);
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);
    return older;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: make_state_seeds STATE_DIR LV2_STATE_DIR\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    using namespace farsound::ids;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto dir = cwd.getChildFile (argv[1]), lv2Dir = cwd.getChildFile (argv[2]);
    dir.createDirectory();
    lv2Dir.createDirectory();

    const std::pair<const char*, juce::MemoryBlock> seeds[] = {
        { "defaults", stateWith ({}) },
        { "precise-far-humid", stateWith ({ { distance, 0.9f }, { humidity, 0.85f }, { design, 1.0f } }) },
        { "classic-near-cold", stateWith ({ { distance, 0.05f }, { temperature, 0.1f }, { gain, 0.3f } }) },
        { "all-zero", stateWith ({ { distance, 0.0f },
                                   { temperature, 0.0f },
                                   { humidity, 0.0f },
                                   { distanceAtt, 0.0f },
                                   { dryWet, 0.0f },
                                   { gain, 0.0f },
                                   { design, 0.0f } }) },
        { "all-one", stateWith ({ { distance, 1.0f },
                                  { temperature, 1.0f },
                                  { humidity, 1.0f },
                                  { distanceAtt, 1.0f },
                                  { dryWet, 1.0f },
                                  { gain, 1.0f },
                                  { design, 1.0f } }) },
        { "six-parameters-without-design", stateWith ({ { distance, 0.6f }, { dryWet, 0.7f } }, true) },
    };
    for (const auto& [name, block] : seeds)
        if (! dir.getChildFile (juce::String (name) + ".state").replaceWithData (block.getData(), block.getSize())
            || ! lv2Dir.getChildFile (juce::String (name) + ".txt").replaceWithText (block.toBase64Encoding()))
            return 1;
    return 0;
}
