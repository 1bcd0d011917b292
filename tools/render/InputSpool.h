#pragma once

#include <juce_core/juce_core.h>

namespace farsound::render
{
// A stream stored whole in a temporary file, for a render that needs the input's length before
// its first sample: a source moving over the whole input, travel time. Memory stays bounded; the
// disk holds the stream. The file is made in $TMPDIR (or /tmp) and goes with this object, or with
// an interrupt.
class InputSpool
{
public:
    InputSpool() = default;
    ~InputSpool();
    InputSpool (const InputSpool&) = delete;
    InputSpool& operator= (const InputSpool&) = delete;

    // Copies everything from in into a new temporary file: an error, or empty. A WAV stream's
    // lengths that would stop a reader short of its audio (a RIFF length of 0, an audio length
    // of 0) are set to what arrived; its other lengths stay as the stream declared them.
    juce::String fill (juce::InputStream& in);

    const juce::File& file() const noexcept { return path; }
    juce::int64 size() const noexcept { return bytes; }

private:
    juce::File path;
    juce::int64 bytes = 0;
    int slot = -1;
};
} // namespace farsound::render
