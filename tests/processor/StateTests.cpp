#include "processor/PluginProcessor.h"
#include "dsp/ParameterTable.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Every parameter of the table, normalised as a host sees it.
farsound::ParameterValues valuesOf (FarsoundAudioProcessor& p)
{
    farsound::ParameterValues v {};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = p.apvts.getParameter (farsound::parameterRows()[i].id)->getValue();
    return v;
}

void setAll (FarsoundAudioProcessor& p, const farsound::ParameterValues& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        p.apvts.getParameter (farsound::parameterRows()[i].id)->setValueNotifyingHost (v[i]);
}

// Each parameter away from its default: continuous ones at values of their own, each choice at
// its last choice.
farsound::ParameterValues changedValues()
{
    farsound::ParameterValues v {};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = farsound::parameterRows()[i].isChoice() ? 1.0f : 0.1f + 0.08f * (float) i;
    return v;
}

juce::MemoryBlock blockWith (const std::string& xml, std::optional<juce::uint32> lengthField = {}, bool terminator = true)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) lengthField.value_or ((juce::uint32) xml.size()));
    out.write (xml.data(), xml.size());
    if (terminator)
        out.writeByte (0);
    return out.getMemoryBlock();
}

const farsound::ParameterValues changed = changedValues();

std::string stateXml (const char* root, float distance)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + std::string (root) + "><PARAM id=\"distance\" value=\""
           + std::to_string (distance) + "\"/></" + root + ">";
}
} // namespace

TEST (State, RoundTripIntoAFreshInstance)
{
    FarsoundAudioProcessor a, b;
    setAll (a, changed);
    juce::MemoryBlock block;
    a.getStateInformation (block);
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (valuesOf (b), valuesOf (a));
}

TEST (State, BlockLayoutOfAFreshInstance)
{
    FarsoundAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), farsound::numParameters);
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        const auto id = child->getStringAttribute ("id");
        EXPECT_EQ ((float) child->getDoubleAttribute ("value"), p.apvts.getRawParameterValue (id)->load()) << id;
    }
}

TEST (State, RootNameIsMatchedWithoutRegardToCase)
{
    FarsoundAudioProcessor p;
    const auto upper = blockWith (stateXml ("FARSOUND", 0.75f));
    p.setStateInformation (upper.getData(), (int) upper.getSize());
    EXPECT_EQ (valuesOf (p)[0], 0.75f);

    const auto foreign = blockWith (stateXml ("Farsounds", 0.25f));
    p.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ (valuesOf (p)[0], 0.75f);
}

TEST (State, LengthLongerThanTheBlockIsCut)
{
    FarsoundAudioProcessor p;
    const auto xml = stateXml ("Farsound", 0.6f);
    const auto block = blockWith (xml, (juce::uint32) xml.size() + 5000, false);
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (valuesOf (p)[0], 0.6f);
}

TEST (State, DamagedBlocksChangeNothing)
{
    const auto good = stateXml ("Farsound", 0.6f);
    juce::MemoryBlock valid;
    {
        FarsoundAudioProcessor donor;
        farsound::ParameterValues sixTenths;
        sixTenths.fill (0.6f);
        setAll (donor, sixTenths);
        donor.getStateInformation (valid);
    }

    auto withByte = [&] (size_t index, juce::uint8 value) {
        auto b = valid;
        static_cast<juce::uint8*> (b.getData())[index] = value;
        return b;
    };

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", withByte (0, 0x57) },
        { "zero length", blockWith (good, 0u) },
        { "negative length", blockWith (good, 0x80000000u) },
        { "xml without header", juce::MemoryBlock (good.data(), good.size()) },
        { "not xml", blockWith ("this is not xml at all") },
        { "truncated xml", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "foreign root", blockWith (stateXml ("Other", 0.6f)) },
        { "invalid utf-8", blockWith ("<?xml version=\"1.0\"?> <Farsound><PARAM id=\"distance\" value=\"0.6\"/>\xff\xfe</Farsound>") },
        { "lone lead byte at the end", blockWith ("<Farsound><PARAM id=\"distance\" value=\"0.6\"/></Farsound>\xe2", {}, false) },
        // A three-byte lead whose last byte is not a continuation byte: a lax check counts it
        // as one character and decoding copies past the string.
        { "malformed continuation", blockWith ("<Farsound><PARAM id=\"distance\" value=\"0.6\"/>\xe1\x80<</Farsound>") },
    };

    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        setAll (p, changed);
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (valuesOf (p), changed) << c.what;
    }

    // Random bytes, with and without a valid header in front.
    std::mt19937 rng (1234);
    for (int round = 0; round < 200; ++round)
    {
        juce::MemoryBlock b ((size_t) (rng() % 300));
        for (size_t i = 0; i < b.getSize(); ++i)
            static_cast<juce::uint8*> (b.getData())[i] = (juce::uint8) rng();
        if (round % 2 == 0 && b.getSize() > 8)
        {
            const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356),
                                             juce::ByteOrder::swapIfBigEndian ((juce::uint32) (rng() % 600)) };
            std::memcpy (b.getData(), header, 8);
        }
        FarsoundAudioProcessor p;
        setAll (p, changed);
        p.setStateInformation (b.getData(), (int) b.getSize());
        EXPECT_EQ (valuesOf (p), changed) << "round " << round;
    }
}

TEST (State, RestoredBeforeTheFirstBlockPlaysWithoutARamp)
{
    // LV2 hosts prepare the plug-in first and restore the project's state afterwards; the first
    // block then starts from the restored values. Restored while playing, the values ramp.
    juce::MemoryBlock loud;
    {
        FarsoundAudioProcessor donor;
        donor.apvts.getParameter ("gain")->setValueNotifyingHost (1.0f);   // +20 dB
        donor.apvts.getParameter ("dryWet")->setValueNotifyingHost (0.0f); // no filtering
        donor.getStateInformation (loud);
    }

    for (const bool playingFirst : { false, true })
    {
        FarsoundAudioProcessor p;
        p.prepareToPlay (48000.0, 64);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> b (2, 64);
        if (playingFirst)
        {
            b.clear();
            p.processBlock (b, midi);
        }
        p.setStateInformation (loud.getData(), (int) loud.getSize());
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.01f, 64);
        p.processBlock (b, midi);
        if (playingFirst)
            EXPECT_LT (b.getSample (0, 0), 0.05f); // the ramp starts near 0 dB
        else
            EXPECT_NEAR (b.getSample (0, 0), 0.1f, 1e-4f);
    }
}
