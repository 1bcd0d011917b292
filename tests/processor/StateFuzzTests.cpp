// Damaged and hostile state blocks: nothing crashes or reads outside the block, and every
// parameter afterwards holds its previous value or a valid value in 0..1.

#include "ProcessorFixture.h"
#include "dsp/ParameterTable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

juce::MemoryBlock wrap (const std::string& xml, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) lengthField.value_or ((juce::uint32) xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string paramXml (const std::vector<std::pair<std::string, std::string>>& params, const char* root = "Farsound")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + std::string (root) + ">";
    for (const auto& [id, value] : params)
        xml += "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    return xml + "</" + root + ">";
}

// Restores block into a processor whose parameters hold known values, and checks each
// parameter afterwards: unchanged, or a valid value (finite, within 0..1 or a choice's index).
void restoreAndCheck (const juce::MemoryBlock& block, const std::string& what)
{
    FarsoundAudioProcessor p;
    const auto& rows = farsound::parameterRows();
    std::vector<float> before;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        testing_support::setParam (p, rows[i].id, rows[i].isChoice() ? 1.0f : 0.9f - 0.07f * (float) i);
        before.push_back (p.apvts.getRawParameterValue (rows[i].id)->load());
    }

    p.setStateInformation (block.getData(), (int) block.getSize());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float v = p.apvts.getRawParameterValue (rows[i].id)->load();
        const float highest = rows[i].isChoice() ? (float) (rows[i].numChoices - 1) : 1.0f;
        const bool valid = v == before[i] || (std::isfinite (v) && v >= 0.0f && v <= highest);
        ASSERT_TRUE (valid) << what << ": " << rows[i].id << " = " << v;
    }
}
} // namespace

TEST (StateFuzz, CraftedHostileBlocks)
{
    std::string deep = "<Farsound>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::string deepSelfClosing = "<Farsound>";
    for (int i = 0; i < 50000; ++i)
        deepSelfClosing += "<a x='/>'>";

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "deeply nested", wrap (deep) },
        { "deeply nested with tricky quotes", wrap (deepSelfClosing) },
        { "huge length", wrap (paramXml ({ { "distance", "0.5" } }), 0x7fffffffu) },
        { "values out of range", wrap (paramXml ({ { "distance", "7" }, { "gain", "-3" }, { "humidity", "1e300" } })) },
        { "values that are not numbers",
          wrap (paramXml ({ { "distance", "nan" }, { "temperature", "inf" }, { "humidity", "-inf" }, { "gain", "abc" } })) },
        { "unknown and missing ids", wrap (paramXml ({ { "nothing", "0.5" }, { "", "0.2" } })) },
        { "duplicate ids", wrap (paramXml ({ { "distance", "0.1" }, { "distance", "0.7" } })) },
        { "no value attribute", wrap ("<Farsound><PARAM id=\"distance\"/></Farsound>") },
        { "malformed xml", wrap ("<Farsound><PARAM id=\"distance\" value=\"0.5\"></Farsound>") },
        { "comment and cdata", wrap ("<Farsound><!-- <a><a><a> --><![CDATA[<b><b>]]><PARAM id=\"gain\" value=\"0.5\"/></Farsound>") },
        { "non-utf-8 text", wrap ("<Farsound><PARAM id=\"dist\xc3\x28nce\" value=\"0.5\"/></Farsound>") },
        { "root with children of other types", wrap ("<Farsound><OTHER id=\"distance\" value=\"0.5\"/><PARAM/></Farsound>") },
    };
    for (const auto& c : cases)
        restoreAndCheck (c.block, c.what);
}

TEST (StateFuzz, SeededMutationsOfAValidBlock)
{
    juce::MemoryBlock valid;
    {
        FarsoundAudioProcessor donor;
        donor.getStateInformation (valid);
    }

    std::mt19937 rng (20261212);
    for (int round = 0; round < 3000; ++round)
    {
        auto block = valid;
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        switch (round % 5)
        {
            case 0: // bit flips
                for (int n = 1 + (int) (rng() % 8); n > 0; --n)
                    bytes[rng() % block.getSize()] ^= (juce::uint8) (1u << (rng() % 8));
                break;
            case 1: // truncation
                block.setSize (rng() % block.getSize());
                break;
            case 2: // a lying length field
            {
                const auto length = (juce::uint32) rng();
                std::memcpy (bytes + 4, &length, 4);
                break;
            }
            case 3: // random bytes inside the text
                for (int n = 1 + (int) (rng() % 16); n > 0; --n)
                    bytes[8 + rng() % (block.getSize() - 9)] = (juce::uint8) rng();
                break;
            default: // a value replaced by something else
            {
                static const char* const replacements[] = { "-1", "2", "nan", "1e39", "", "0x10", "--", "\xff" };
                auto text = juce::String::fromUTF8 ((const char*) bytes + 8).toStdString();
                const auto at = text.find ("value=\"", rng() % text.size());
                if (at != std::string::npos)
                    text.insert (at + 7, replacements[rng() % 8]);
                block = wrap (text);
                break;
            }
        }
        restoreAndCheck (block, "round " + std::to_string (round));
    }
}

// Whatever a block restores is what the plug-in saves next: the saved state loads into a fresh
// processor to the same values. XML that names an attribute twice is malformed and refused; the
// parameter tree would take the first value and save the last.
TEST (StateFuzz, WhatABlockRestoresIsWhatIsSavedNext)
{
    const char* const allIds[] = { "distance", "temperature", "humidity", "distanceAtt", "dryWet", "gain", "design" };
    const float known[] = { 0.9f, 0.1f, 0.2f, 0.3f, 0.4f, 0.8f, 1.0f };

    // A saved state whose distanceAtt element a mutation turned into a second value of distance.
    const std::string valueTwice =
        "<?xml version=\"0.0\" encoding=\"UTF-8\"?> <Farsound>"
        "<PARAM id=\"design\" value=\"0.0\"/>"
        "<PARAM id=\"distance\" value=\"0.0500000007450N4juce19AudioParameterFloatEt\" value=\"0.0\"/>"
        "<PARAM id=\"dryWet\" value=\"1.0\"/><PARAM id=\"gain\" value=\"0.300000011920929\"/>"
        "<PARAM id=\"humidity\" value=\"0.699999988079071\"/><PARAM id=\"temperature\" value=\"0.1000000014901161\"/>"
        "</Farsound>";

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
        bool refused;
    } cases[] = {
        { "a value named twice", wrap (valueTwice), true },
        { "an id named twice", wrap ("<Farsound><PARAM id=\"gain\" id=\"distance\" value=\"0.25\"/></Farsound>"), true },
        { "the root's attribute named twice", wrap ("<Farsound a=\"1\" a=\"2\"><PARAM id=\"gain\" value=\"0.25\"/></Farsound>"), true },
        // Found by fuzzing: a control character, which the plug-in would save as "&#1;".
        { "a control character in a value",
          wrap ("<Farsound><PARAM id=\"design\" value=\"0.0\"/><PARAM id=\"distance\" "
                "value=\"0.05000\x01"
                "000074505806\"/></Farsound>"),
          true },
        { "U+FFFF in an attribute", wrap ("<Farsound x=\"\xef\xbf\xbf\"><PARAM id=\"gain\" value=\"0.25\"/></Farsound>"), true },
        { "tabs and line breaks", wrap ("<Farsound>\t\r\n<PARAM id=\"gain\" value=\"0.25\"/>\n</Farsound>"), false },
        { "the same text without the second value", wrap (paramXml ({ { "distance", "0.05" }, { "gain", "0.3" } })), false },
        { "values out of range", wrap (paramXml ({ { "distance", "7" }, { "gain", "-3" }, { "design", "0.7" } })), false },
        { "unknown elements and attributes", wrap ("<Farsound x=\"1\"><PARAM id=\"gain\" value=\"0.25\" y=\"2\"/><Other/></Farsound>"),
          false },
    };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        for (int i = 0; i < 7; ++i)
            testing_support::setParam (p, allIds[i], known[i]);
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        FarsoundAudioProcessor fresh;
        fresh.setStateInformation (saved.getData(), (int) saved.getSize());

        bool unchanged = true;
        for (int i = 0; i < 7; ++i)
        {
            const float restored = p.apvts.getRawParameterValue (allIds[i])->load();
            unchanged = unchanged && restored == known[i];
            EXPECT_EQ (fresh.apvts.getRawParameterValue (allIds[i])->load(), restored) << c.what << ": " << allIds[i];
        }
        EXPECT_EQ (unchanged, c.refused) << c.what;
    }
}

// JUCE's XML parser never returns from a processing instruction inside an element that text
// follows. A saved state has no processing instruction but its XML declaration at the start;
// a block with one anywhere else is refused, and the declaration alone still loads.
TEST (StateFuzz, AProcessingInstructionPastTheStartIsRefused)
{
    const struct
    {
        const char* what;
        juce::MemoryBlock block;
        bool refused;
    } cases[] = {
        { "found by fuzzing, reduced", wrap ("<r><?\?>q"), true },
        { "inside the root, then text", wrap ("<Farsound><?x?>q<PARAM id=\"gain\" value=\"0.25\"/></Farsound>"), true },
        { "after a parameter, then space and text", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25\"/><?pi data?> text</Farsound>"),
          true },
        { "a second declaration",
          wrap ("<?xml version=\"1.0\"?><?xml version=\"1.0\"?><Farsound><PARAM id=\"gain\" value=\"0.25\"/></Farsound>"), true },
        { "the declaration at the start", wrap (paramXml ({ { "gain", "0.25" } })), false },
    };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        testing_support::setParam (p, "gain", 0.8f);
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (p.apvts.getRawParameterValue ("gain")->load(), c.refused ? 0.8f : 0.25f) << c.what;
    }
}

// Every '&' must start a well-formed reference to a character XML allows. JUCE's XML parser
// steps over the character that ends a character reference without looking, so one cut off by
// the end of the text was read past the end of the string.
TEST (StateFuzz, AMalformedReferenceIsRefused)
{
    const struct
    {
        const char* what;
        juce::MemoryBlock block;
        bool refused;
    } cases[] = {
        // Found by fuzzing: the text ends inside a character reference in an attribute.
        { "found by fuzzing",
          wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Farsound><PARAM id=\"design\" value=\"0.0\"/>"
                "<PARAM id=\"dista:nce, value=\"0.3107n\" value=\"0.5&#x6233"),
          true },
        { "cut off in text", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25\"/>&#x62"), true },
        { "cut off, decimal", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25\"/>&#98"), true },
        { "not ended by ;", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25&#x32 \"/></Farsound>"), true },
        { "a bare ampersand", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25\"/>a & b</Farsound>"), true },
        { "character 0", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25&#0;\"/></Farsound>"), true },
        { "a surrogate", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25&#xD800;\"/></Farsound>"), true },
        { "past U+10FFFF", wrap ("<Farsound><PARAM id=\"gain\" value=\"0.25&#x110000;\"/></Farsound>"), true },
        { "well-formed references",
          wrap ("<Farsound a=\"&amp;&lt;&gt;&quot;&apos;&#9;&#x10FFFF;\"><PARAM id=\"g&#x61;in\" value=\"0.25\"/></Farsound>"), false },
    };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        testing_support::setParam (p, "gain", 0.8f);
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (p.apvts.getRawParameterValue ("gain")->load(), c.refused ? 0.8f : 0.25f) << c.what;
    }
}

// A parameter value is read as a decimal number, without the locale and without JUCE's number
// parser, which overflowed a signed integer on a long exponent (found by fuzzing); text that is
// not a finite number leaves the parameter at its default.
TEST (StateFuzz, ValuesAreReadAsDecimalNumbers)
{
    FarsoundAudioProcessor defaults;
    const float gainDefault = defaults.apvts.getRawParameterValue ("gain")->load();
    const struct
    {
        const char* text;
        std::optional<float> gain;
    } cases[] = {
        { "0.e500000238418579", 0.0f },
        { "1.e500000238418579", {} },
        { "1e400", {} },
        { "0x10", {} },
        { "0,25", {} },
        { "0.25 and more", {} },
        { "", {} },
        { "0.25", 0.25f },
        { " 0.25 ", 0.25f },
        { "+0.25", 0.25f },
        { "2.5e-1", 0.25f },
        { "25E-2", 0.25f },
    };
    for (const auto& c : cases)
    {
        FarsoundAudioProcessor p;
        testing_support::setParam (p, "gain", 0.8f);
        const auto block = wrap (paramXml ({ { "gain", c.text } }));
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("gain")->load(), c.gain.value_or (gainDefault)) << c.text;
    }
}
