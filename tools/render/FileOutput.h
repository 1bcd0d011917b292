#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace farsound::render
{
// A file written through the system's own calls, every byte or an error with its reason: a short
// write is carried on until the system refuses, so a full disk says "No space left on device"
// rather than leaving a file shorter than its header. After the first failure every write fails.
// One thread at a time.
class FileOutput : public juce::OutputStream
{
public:
    // Creates the file, or empties it.
    explicit FileOutput (const juce::File& file);
    ~FileOutput() override;

    // Why opening or writing failed ("No space left on device"), or empty.
    const juce::String& failure() const noexcept { return error; }
    // Writes what is buffered, syncs and closes the file; false (with failure() set) when
    // anything written was lost.
    bool close();

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t bytes) override;

private:
    bool writeBuffered();
    void fail();

    int fd = -1;
    std::vector<char> buffer;
    juce::int64 position = 0;
    juce::String error;
};

// A stream another owns, written through: an audio writer takes its stream over, and the render
// still checks the stream once the writer has finished with it.
class BorrowedOutput : public juce::OutputStream
{
public:
    explicit BorrowedOutput (juce::OutputStream& s) : target (s) {}

    void flush() override { target.flush(); }
    bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t bytes) override { return target.write (data, bytes); }

private:
    juce::OutputStream& target;
};
} // namespace farsound::render
