// Saving and restoring the six parameter values as the host's opaque state block: the
// parameter tree as one-line XML, wrapped in the framework's binary layout
// (magic number, little-endian length, UTF-8 text, zero byte).

#include "PluginProcessor.h"

#include "ParameterIds.h"

#include <cstring>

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

    // A zero-terminated copy, so neither validation nor decoding can run past the block.
    juce::HeapBlock<char> copy (length + 1, true);
    std::memcpy (copy.get(), text, length);

    if (! juce::CharPointer_UTF8::isValidString (copy.get(), (int) length))
        return {};

    return juce::String (juce::CharPointer_UTF8 (copy.get()));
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

    const auto xml = juce::parseXML (*text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (farsound::stateType))
        return;

    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}
