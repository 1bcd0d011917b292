/*
 * Creates a JUCE audio format writer under either API. From JUCE 8 it passes an options object
 * with the metadata as a map; before that it uses the older createWriterFor with a raw stream
 * pointer.
 */
#include "AudioWriter.h"

#include <unordered_map>

namespace farsound
{
std::unique_ptr<juce::AudioFormatWriter> createAudioWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                            double sampleRate, int channels, int bits,
                                                            const juce::StringPairArray& metadata)
{
#if JUCE_MAJOR_VERSION >= 8
    std::unordered_map<juce::String, juce::String> values;
    for (int i = 0; i < metadata.size(); ++i)
        values[metadata.getAllKeys()[i]] = metadata.getAllValues()[i];
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate (sampleRate)
                             .withNumChannels (channels)
                             .withBitsPerSample (bits)
                             .withMetadataValues (values);
    return format.createWriterFor (stream, options);
#else
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, metadata, 0));
    // The older call takes the stream only when it returns a writer; otherwise the unique_ptr
    // still deletes it.
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
#endif
}
} // namespace farsound
