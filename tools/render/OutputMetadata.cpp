#include "OutputMetadata.h"

#include "AudioWriter.h"

#include <cstring>

namespace farsound::render
{
juce::StringPairArray wavMetadata (const juce::AudioFormatReader& input)
{
    return input.metadataValues.getValue ("MetaDataSource", {}) == "WAV" ? input.metadataValues : juce::StringPairArray();
}

juce::MemoryBlock wavMetadataChunks (const juce::StringPairArray& metadata)
{
    juce::MemoryBlock chunks;
    if (metadata.size() == 0)
        return chunks;

    // A file of no audio with this metadata, written by JUCE; its own chunks are left behind.
    juce::MemoryBlock file;
    {
        juce::WavAudioFormat wav;
        createAudioWriter (wav, std::make_unique<juce::MemoryOutputStream> (file, false), 48000.0, 1, 16, metadata);
    }
    // JUCE's writer adds a sampler chunk to every file with metadata; only an input's own is kept.
    const bool sampler = metadata.containsKey ("NumSampleLoops");
    const auto* bytes = static_cast<const char*> (file.getData());
    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);
        const auto whole = juce::jmin (8 + size + (size & 1), file.getSize() - at);
        const auto is = [&] (const char* id) { return std::memcmp (bytes + at, id, 4) == 0; };
        if (! (is ("JUNK") || is ("fmt ") || is ("data") || (is ("smpl") && ! sampler)))
            chunks.append (bytes + at, whole);
        at += whole;
    }
    return chunks;
}

juce::String productionMetadataText (const juce::StringPairArray& metadata)
{
    juce::StringArray kept;
    if (metadata.containsKey (juce::WavAudioFormat::bwavDescription))
        kept.add ("the bext chunk");
    if (const int cues = metadata.getValue ("NumCuePoints", "0").getIntValue(); cues > 0)
        kept.add (juce::String (cues) + (cues == 1 ? " cue marker" : " cue markers"));
    return kept.joinIntoString (" and ");
}
} // namespace farsound::render
