#pragma once

#include <juce_core/juce_core.h>

// The renderer's ends of a pipe as JUCE streams, read and written as the render goes: nothing
// is held whole, so a pipe of any length runs in the same memory.
namespace farsound::render
{
// Standard input, read in order as it arrives. A pipe cannot go back: setPosition only skips
// forward, and the length is unknown (-1).
class StandardInputStream : public juce::InputStream
{
public:
    explicit StandardInputStream (int descriptor = 0) : fd (descriptor) {}

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return ended; }
    // As many bytes as asked for, fewer only at the end of the stream.
    int read (void* destination, int bytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    int fd;
    juce::int64 position = 0;
    bool ended = false;
};

// Standard output, written in order; it cannot go back to finish a header.
class StandardOutputStream : public juce::OutputStream
{
public:
    StandardOutputStream();
    ~StandardOutputStream() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t bytes) override;
    // Why a write or a flush failed ("No space left on device"), or empty.
    const juce::String& failure() const noexcept { return error; }

private:
    juce::int64 position = 0;
    juce::String error;
};

// Flushes standard output; false when anything written to it was lost.
bool standardOutputWritten();
} // namespace farsound::render
