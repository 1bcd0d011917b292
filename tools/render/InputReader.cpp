#include "InputReader.h"

#include <functional>

namespace farsound::render
{
namespace
{
using ContentStream = std::function<std::unique_ptr<juce::InputStream>()>;

// The reader of the first basic format that takes the file's extension and can read its
// content, as juce::AudioFormatManager opens a file, or an error.
juce::String readerByExtension (const juce::File& file, const ContentStream& content,
                                std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto damaged = "cannot read " + file.getFullPathName() + ": not a WAV, AIFF or FLAC file, or damaged";
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        auto stream = content();
        if (stream == nullptr)
            continue;
        reader.reset (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            return {};
    }
    return damaged;
}

juce::String checkRenderable (const juce::AudioFormatReader& reader)
{
    const int channels = (int) reader.numChannels;
    if (channels < 1 || channels > 2)
        return "the input has " + juce::String (channels) + " channels: only mono and stereo are supported";
    if (! (reader.sampleRate > 0.0))
        return "the input has no valid sample rate";
    return {};
}
} // namespace

juce::String openInput (const juce::File& input, const juce::MemoryBlock* standardInput,
                        std::unique_ptr<juce::AudioFormatReader>& reader)
{
    if (input == juce::File())
    {
        if (standardInput == nullptr || standardInput->isEmpty())
            return "nothing arrived on standard input";
        reader.reset (juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (*standardInput, false), true));
        if (reader == nullptr)
            return "standard input is not a WAV stream";
        return checkRenderable (*reader);
    }

    const auto error = readerByExtension (input, [&input] { return std::unique_ptr<juce::InputStream> (input.createInputStream()); }, reader);
    return error.isEmpty() ? checkRenderable (*reader) : error;
}

juce::String openInputData (const juce::File& namedAs, const juce::MemoryBlock& content,
                            std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto error = readerByExtension (namedAs, [&content] { return std::make_unique<juce::MemoryInputStream> (content, false); }, reader);
    return error.isEmpty() ? checkRenderable (*reader) : error;
}
} // namespace farsound::render
