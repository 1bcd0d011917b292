/*
 * Writes a file through a 64 KiB buffer, tracking its logical position. Each write fills the
 * buffer and empties it to the file whenever it is full. A seek, flush or close empties it first.
 * The first system error is kept, and later writes refuse.
 */
#include "FileOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace farsound::render
{
namespace
{
constexpr size_t bufferSize = 1 << 16;
}

FileOutput::FileOutput (const juce::File& file)
{
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail();
    buffer.reserve (bufferSize);
}

FileOutput::~FileOutput() { close(); }

void FileOutput::fail()
{
    if (error.isEmpty())
        error = std::strerror (errno);
}

// Empties the buffer even after a failure, so failed bytes are dropped rather than retried.
bool FileOutput::writeBuffered()
{
    size_t done = 0;
    while (error.isEmpty() && done < buffer.size())
    {
        const auto n = ::write (fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail();
        else
            done += (size_t) n;
    }
    buffer.clear();
    return error.isEmpty();
}

bool FileOutput::write (const void* data, size_t bytes)
{
    if (error.isNotEmpty())
        return false;
    const auto* from = static_cast<const char*> (data);
    // The position counts bytes accepted, including those still in the buffer.
    position += (juce::int64) bytes;
    while (bytes > 0)
    {
        const auto n = std::min (bytes, bufferSize - buffer.size());
        buffer.insert (buffer.end(), from, from + n);
        from += n;
        bytes -= n;
        if (buffer.size() == bufferSize && ! writeBuffered())
            return false;
    }
    return true;
}

bool FileOutput::setPosition (juce::int64 newPosition)
{
    // Seeking to the current position needs no flush.
    if (newPosition == position)
        return true;
    if (! writeBuffered())
        return false;
    if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
    {
        fail();
        return false;
    }
    position = newPosition;
    return true;
}

void FileOutput::flush()
{
    // Syncs only when the buffered bytes were all written.
    if (writeBuffered() && ::fsync (fd) != 0)
        fail();
}

bool FileOutput::close()
{
    // A second close only reports the first failure.
    if (fd < 0)
        return error.isEmpty();
    flush();
    if (::close (fd) != 0)
        fail();
    fd = -1;
    return error.isEmpty();
}
} // namespace farsound::render
