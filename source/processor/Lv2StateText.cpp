#include "processor/Lv2StateText.h"

namespace farsound
{
bool decodeLv2StateText (const juce::String& text, juce::MemoryBlock& block)
{
    const int dot = text.indexOfChar ('.');
    const auto digits = text.substring (0, dot);
    // At most ten digits: sizes up to the largest a state block can have (the length field is
    // 32 bits), none of which overflows below.
    if (dot <= 0 || dot > 10 || ! digits.containsOnly ("0123456789"))
        return false;
    // Each character after the dot carries six bits.
    const auto capacity = (juce::int64) (text.length() - dot - 1) * 6 / 8;
    if (digits.getLargeIntValue() > capacity)
        return false;
    return block.fromBase64Encoding (text);
}
} // namespace farsound
