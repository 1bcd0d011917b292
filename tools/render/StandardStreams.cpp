#include "StandardStreams.h"

#include <cstdio>
#include <cstring>

namespace farsound::render
{
juce::MemoryBlock readStandardInput()
{
    juce::MemoryBlock data;
    char chunk[65536];
    size_t n;
    while ((n = std::fread (chunk, 1, sizeof chunk, stdin)) > 0)
        data.append (chunk, n);
    fitWavLengthsToData (data);
    return data;
}

namespace
{
void putLittleEndian (char* at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (char) ((value >> (8 * i)) & 0xff);
}
} // namespace

void fitWavLengthsToData (juce::MemoryBlock& wav)
{
    auto* bytes = static_cast<char*> (wav.getData());
    const size_t size = wav.getSize();
    if (size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return;
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto declared = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);
        const size_t available = size - at - 8;
        if (std::memcmp (bytes + at, "data", 4) == 0)
        {
            if (declared == 0 || declared > available)
            {
                putLittleEndian (bytes + at + 4, (juce::uint32) available);
                putLittleEndian (bytes + 4, (juce::uint32) (size - 8));
            }
            return;
        }
        at += 8 + declared + (declared & 1);
    }
}

bool writeStandardOutput (const juce::MemoryBlock& data)
{
    const bool written = std::fwrite (data.getData(), 1, data.getSize(), stdout) == data.getSize();
    return std::fflush (stdout) == 0 && written;
}
} // namespace farsound::render
