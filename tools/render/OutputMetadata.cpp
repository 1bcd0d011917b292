#include "OutputMetadata.h"

#include "AudioChunk.h"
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
    // The input's iXML chunk goes whole in place of JUCE's, which holds only the ASWG part.
    const bool sampler = metadata.containsKey ("NumSampleLoops");
    juce::MemoryBlock ixml;
    if (metadata.containsKey (wholeIxmlKey))
        ixml.fromBase64Encoding (metadata[wholeIxmlKey]);
    const auto* bytes = static_cast<const char*> (file.getData());
    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);
        const auto whole = juce::jmin (8 + size + (size & 1), file.getSize() - at);
        const auto is = [&] (const char* id) { return std::memcmp (bytes + at, id, 4) == 0; };
        if (! (is ("JUNK") || is ("fmt ") || is ("data") || (is ("smpl") && ! sampler) || (is ("iXML") && ! ixml.isEmpty())))
            chunks.append (bytes + at, whole);
        at += whole;
    }
    if (! ixml.isEmpty())
    {
        const auto size = juce::ByteOrder::swapIfBigEndian ((juce::uint32) ixml.getSize());
        chunks.append ("iXML", 4);
        chunks.append (&size, 4);
        chunks.append (ixml.getData(), ixml.getSize());
        if ((ixml.getSize() & 1) != 0)
            chunks.append ("", 1); // chunks are padded to an even length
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
    if (metadata.containsKey (wholeIxmlKey))
        kept.add ("the iXML chunk");
    if (kept.size() < 2)
        return kept.joinIntoString ({});
    return kept.joinIntoString (", ", 0, kept.size() - 1) + " and " + kept[kept.size() - 1];
}
} // namespace farsound::render
