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

// The metadata key under which a WAV input's iXML chunk is kept whole, in base64: JUCE's reader
// takes only its ASWG part and drops the rest (a recorder's PROJECT, SCENE, TAKE, ...).
inline constexpr const char* wholeIxmlKey = "FarsoundIxmlChunk";

// Adds a WAV's iXML chunk (up to 4 MB), before or after the audio, to metadata under wholeIxmlKey.
// Walks a seekable stream from its start; leaves it where it was.
void keepIxmlChunk (juce::InputStream& in, juce::StringPairArray& metadata);

// The encoding a WAV's format chunk names when it is one JUCE's reader does not decode: "u-law",
// "IMA ADPCM", "64-bit float", ...; empty for PCM and 32-bit float, or when it is no WAV. Walks a
// seekable stream from its start (a header held in memory will do); leaves it where it was.
juce::String unsupportedWavEncoding (juce::InputStream& in);
} // namespace farsound::render
