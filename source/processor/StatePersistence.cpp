// Saving and restoring every parameter value as the host's opaque state block: the
// parameter tree as one-line XML, wrapped in the framework's binary layout
// (magic number, little-endian length, UTF-8 text, zero byte).

#include "processor/PluginProcessor.h"
#include "dsp/StrictUtf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace
{
constexpr juce::uint32 xmlMagic = 0x21324356;

// The XML text of a state block, or nothing when the block is not one. Reads only inside the
// block: a length field that promises more than the block holds is cut to what is there, and
// the text ends early at a zero byte. Text that is not valid UTF-8 is refused.
std::optional<juce::String> textOfStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return {};

    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - 8);
    const auto* text = bytes + 8;
    const auto length = (size_t) (std::find (text, text + available, '\0') - text);

    // Validated here, strictly: JUCE's own check has not always rejected malformed
    // continuation bytes, and a string decoded from them can be written past its end.
    if (! farsound::isStrictUtf8 (text, length))
        return {};

    return juce::String::fromUTF8 (text, (int) length);
}

// The deepest element nesting of an XML text. The framework's parser descends recursively,
// so a hostile block nesting thousands of elements would exhaust the stack; a saved state
// nests two levels.
int elementNestingDepth (std::string_view text)
{
    int depth = 0, deepest = 0;
    size_t i = 0;
    while ((i = text.find ('<', i)) != std::string_view::npos)
    {
        const auto rest = text.substr (i + 1);
        if (! rest.empty() && (rest[0] == '!' || rest[0] == '?'))
        {
            // Comments, CDATA, declarations and processing instructions hold no elements.
            const std::string_view end = rest.rfind ("!--", 0) == 0        ? "-->"
                                         : rest.rfind ("![CDATA[", 0) == 0 ? "]]>"
                                         : rest[0] == '?'                  ? "?>"
                                                                           : ">";
            const auto found = text.find (end, i + 1);
            if (found == std::string_view::npos)
                break;
            i = found + end.size();
            continue;
        }

        // A tag runs to the first '>' outside quotes.
        const bool closing = ! rest.empty() && rest[0] == '/';
        char quote = 0, previous = 0;
        for (++i; i < text.size() && (quote != 0 || text[i] != '>'); ++i)
        {
            if (quote != 0 && text[i] == quote)
                quote = 0;
            else if (quote == 0 && (text[i] == '"' || text[i] == '\''))
                quote = text[i];
            previous = text[i];
        }
        if (closing)
            --depth;
        else
            deepest = juce::jmax (deepest, depth + 1);
        if (! closing && previous != '/')
            ++depth;
    }
    return deepest;
}

constexpr int deepestAcceptedNesting = 32;

// Whether the text holds a processing instruction anywhere but at its start, where a saved state
// has its XML declaration and nothing else does. The framework's parser never returns from one
// inside an element that text follows ("<r><??>q"): it skips the instruction, finds text, steps
// back to read the text from before the instruction, and skips it again.
bool hasProcessingInstructionAfterStart (std::string_view text) { return text.find ("<?", 1) != std::string_view::npos; }

// Whether every character of the (valid UTF-8) text is one XML allows: no control character but
// tab, line feed and carriage return, and neither U+FFFE nor U+FFFF. The framework's writer
// turns such a character into a reference to it, which the check below refuses: a block that
// held one would restore a value and save it as a state that no longer loads.
bool charactersAreLegal (std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = (unsigned char) text[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xef && i + 2 < text.size() && (unsigned char) text[i + 1] == 0xbf
            && ((unsigned char) text[i + 2] == 0xbe || (unsigned char) text[i + 2] == 0xbf))
            return false;
    }
    return true;
}

// Whether every '&' in the text starts a well-formed reference: "&name;", "&#digits;" or
// "&#xhex;" for a character XML allows. The framework's parser steps over the character that
// ends a character reference without looking: one cut off by the end of the text ("&#x6233")
// is read past the end of the string.
bool referencesAreWellFormed (std::string_view text)
{
    const auto isDigit = [] (char c, bool hex) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    const auto isNameChar = [] (char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-'
               || (unsigned char) c >= 0x80;
    };

    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at))
    {
        ++at;
        if (at < text.size() && text[at] == '#')
        {
            const bool hex = at + 1 < text.size() && text[at + 1] == 'x';
            at += hex ? 2 : 1;
            const auto first = at;
            std::uint32_t code = 0;
            for (; at < text.size() && isDigit (text[at], hex) && code <= 0x10ffff; ++at)
            {
                const char c = text[at];
                code = code * (hex ? 16 : 10) + (std::uint32_t) (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            }
            const bool legal = code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
                               || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
            if (at == first || at >= text.size() || text[at] != ';' || ! legal)
                return false;
        }
        else
        {
            const auto first = at;
            while (at < text.size() && isNameChar (text[at]))
                ++at;
            if (at == first || at >= text.size() || text[at] != ';' || (text[first] >= '0' && text[first] <= '9') || text[first] == '.'
                || text[first] == '-')
                return false;
        }
    }
    return true;
}

// Whether a node of the tree, or one inside it, holds a property twice. XML text that names an
// attribute twice is malformed, but the framework's parser keeps both and the value tree made
// from it holds both: a parameter would be restored from the first and saved with the last.
bool repeatsAProperty (const juce::ValueTree& tree)
{
    std::set<juce::String> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! names.insert (tree.getPropertyName (i).toString()).second)
            return true;
    for (const auto& child : tree)
        if (repeatsAProperty (child))
            return true;
    return false;
}

// A parameter value's text as a finite number, or nothing: a decimal number with an optional sign
// and exponent, between spaces at most. Read here, without the locale, and not by the framework's
// number parser, which overflows a signed integer on a long exponent ("0.e500000238418579").
std::optional<double> parameterValue (const juce::String& text)
{
    auto number = text.trim().toStdString();
    if (! number.empty() && number[0] == '+')
        number.erase (0, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars (number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || ! std::isfinite (value))
        return {};
    return value;
}

// Parameter values are written anew from the number read, so the framework parses only numbers
// it wrote. One that is not a finite number is dropped: the state install then gives that
// parameter its default, as it does for any parameter the block leaves out.
void rewriteValues (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->hasAttribute ("value"))
        {
            if (const auto value = parameterValue (child->getStringAttribute ("value")))
                child->setAttribute ("value", *value);
            else
                child->removeAttribute ("value");
        }
}
} // namespace

void FarsoundAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void FarsoundAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = textOfStateBlock (data, sizeInBytes);
    if (! text.has_value())
        return;

    const auto utf8 = text->toStdString();
    if (elementNestingDepth (utf8) > deepestAcceptedNesting || hasProcessingInstructionAfterStart (utf8) || ! charactersAreLegal (utf8)
        || ! referencesAreWellFormed (utf8))
        return;

    const auto xml = juce::parseXML (*text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return;

    if (repeatsAProperty (juce::ValueTree::fromXml (*xml)))
        return;
    rewriteValues (*xml);
    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    stateRestoredSincePrepare = true;
    // A state with travel on, restored after prepareToPlay (LV2 hosts do, JUCE's LV2 hosting
    // too), has its delay ready for the next block rather than when the timer next runs; off the
    // audio thread, as hosts restore states.
    travelMemory.service();
}
