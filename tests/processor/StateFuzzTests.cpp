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
        testing_support::setParam (p, rows[i].id, rows[i].isChoice() ? 1.0f : 0.9f - 0.1f * (float) i);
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

    const struct { const char* what; juce::MemoryBlock block; } cases[] = {
        { "deeply nested", wrap (deep) },
        { "deeply nested with tricky quotes", wrap (deepSelfClosing) },
        { "huge length", wrap (paramXml ({ { "distance", "0.5" } }), 0x7fffffffu) },
        { "values out of range", wrap (paramXml ({ { "distance", "7" }, { "gain", "-3" }, { "humidity", "1e300" } })) },
        { "values that are not numbers", wrap (paramXml ({ { "distance", "nan" }, { "temperature", "inf" }, { "humidity", "-inf" }, { "gain", "abc" } })) },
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
