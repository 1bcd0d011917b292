#pragma once

#include <juce_core/juce_core.h>

namespace farsound::render
{
// Where a WAV or AIFF file keeps its audio: the "data" or "SSND" chunk.
struct AudioChunk
{
    bool found = false;
    bool wav = false;
    juce::int64 at = 0;        // where the chunk's header starts
    juce::int64 audioAt = 0;   // its first audio byte
    juce::uint64 declared = 0; // the audio bytes a WAV header declares (from ds64 in RF64)
    juce::int64 ds64At = -1;   // RF64: where the ds64 chunk's body starts
};

// Walks the chunks of a seekable stream from its start; leaves the stream where it was.
AudioChunk findAudioChunk (juce::InputStream& in);
} // namespace farsound::render
