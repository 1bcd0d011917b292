#include "InputSpool.h"

#include "AudioChunk.h"
#include "PartialFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace farsound::render
{
namespace
{
bool writeAll (int fd, const char* data, size_t count)
{
    while (count > 0)
    {
        const auto n = ::write (fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= (size_t) n;
    }
    return true;
}

bool putAt (int fd, juce::int64 at, const void* value, size_t count) { return ::pwrite (fd, value, count, (off_t) at) == (ssize_t) count; }

// The lengths a reader needs to reach the audio: a RIFF length that covers the file, and an
// audio length of 0 (written before anything was known) set to what the file holds.
bool fitWavLengths (int fd, const juce::File& file, juce::int64 size)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    const auto chunk = findAudioChunk (in);
    if (! chunk.wav || ! chunk.found)
        return true; // not a WAV stream: the reader says so
    const auto held = (juce::uint64) juce::jmax ((juce::int64) 0, size - chunk.audioAt);
    const auto as32 = [] (juce::uint64 value) {
        return juce::ByteOrder::swapIfBigEndian ((juce::uint32) juce::jmin (value, (juce::uint64) 0xffffffff));
    };
    const auto as64 = [] (juce::uint64 value) { return juce::ByteOrder::swapIfBigEndian (value); };
    if (chunk.ds64At >= 0)
    {
        const auto riff = as64 ((juce::uint64) size - 8);
        if (! putAt (fd, chunk.ds64At, &riff, 8))
            return false;
        if (chunk.declared == 0)
            if (const auto audio = as64 (held); ! putAt (fd, chunk.ds64At + 8, &audio, 8))
                return false;
        return true;
    }
    const auto riff = as32 ((juce::uint64) size - 8);
    if (! putAt (fd, 4, &riff, 4))
        return false;
    if (chunk.declared == 0)
        if (const auto audio = as32 (held); ! putAt (fd, chunk.at + 4, &audio, 4))
            return false;
    return true;
}
} // namespace

InputSpool::~InputSpool()
{
    if (path != juce::File())
        path.deleteFile();
    forgetPartialFile (slot);
}

juce::String InputSpool::fill (juce::InputStream& in)
{
    const char* tmp = std::getenv ("TMPDIR");
    auto name = juce::String (tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/farsound-input-XXXXXX.wav";
    std::vector<char> writable (name.toRawUTF8(), name.toRawUTF8() + name.getNumBytesAsUTF8() + 1);
    const int fd = ::mkstemps (writable.data(), 4);
    if (fd < 0)
        return "cannot store standard input in " + juce::File (name).getParentDirectory().getFullPathName() + ": "
               + juce::String (std::strerror (errno));
    path = juce::File (juce::String::fromUTF8 (writable.data()));
    slot = registerPartialFile (writable.data());

    std::vector<char> block (1 << 16);
    bool written = true;
    for (int n; written && (n = in.read (block.data(), (int) block.size())) > 0;)
    {
        written = writeAll (fd, block.data(), (size_t) n);
        bytes += n;
    }
    written = written && fitWavLengths (fd, path, bytes);
    const auto reason = juce::String (std::strerror (errno));
    ::close (fd);
    if (! written)
        return "cannot store standard input in " + path.getFullPathName() + ": " + reason;
    return {};
}
} // namespace farsound::render
