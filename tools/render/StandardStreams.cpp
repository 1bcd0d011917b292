/*
 * Reads standard input through its raw descriptor and writes standard output through stdio,
 * counting the bytes as the position because neither can seek. The first failure's message is kept
 * for failure().
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace farsound::render
{
int StandardInputStream::read (void* destination, int bytes)
{
    int done = 0;
    while (done < bytes && ! ended)
    {
        const auto n = ::read (fd, static_cast<char*> (destination) + done, (size_t) (bytes - done));
        if (n > 0)
            done += (int) n;
        else if (n == 0 || errno != EINTR)
            ended = true; // the end of the stream, or a failure that ends it
    }
    position += done;
    return done;
}

bool StandardInputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition < position)
        return false;
    char discarded[65536];
    // Skipping forward reads into a 64 KiB buffer; false when the stream ends first.
    while (position < newPosition && ! ended)
        read (discarded, (int) juce::jmin ((juce::int64) sizeof discarded, newPosition - position));
    return position == newPosition;
}

StandardOutputStream::StandardOutputStream()
{
    // Written in blocks of a render; a larger buffer than the default saves system calls.
    std::setvbuf (stdout, nullptr, _IOFBF, 1 << 16);
}

StandardOutputStream::~StandardOutputStream() { flush(); }

void StandardOutputStream::flush()
{
    if (std::fflush (stdout) != 0 && error.isEmpty())
        error = std::strerror (errno);
}

bool StandardOutputStream::write (const void* data, size_t bytes)
{
    const auto written = std::fwrite (data, 1, bytes, stdout);
    position += (juce::int64) written;
    if (written != bytes && error.isEmpty())
        error = std::strerror (errno);
    return written == bytes;
}

// ferror also reports a failure from any earlier write, even when this flush succeeds.
bool standardOutputWritten() { return std::fflush (stdout) == 0 && std::ferror (stdout) == 0; }
} // namespace farsound::render
