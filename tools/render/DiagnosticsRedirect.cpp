/*
 * Sends the process's standard error (descriptor 2) to a file or the null device, while the
 * renderer's own messages go to a duplicate of the original descriptor. A single unbuffered stream
 * over a shared descriptor holds that duplicate. redirect makes the duplicate once and then moves
 * descriptor 2; the destructor puts the duplicate back on descriptor 2 and returns the messages to
 * it.
 */
#include "DiagnosticsRedirect.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <iostream>
#include <streambuf>
#include <unistd.h>

namespace farsound::render
{
namespace
{
// An unbuffered stream buffer over a file descriptor.
class DescriptorBuffer : public std::streambuf
{
public:
    // Stays STDERR_FILENO until redirect saves a duplicate of the original standard error; every
    // message function reads it.
    int descriptor = STDERR_FILENO;

protected:
    int overflow (int c) override
    {
        // A flush request writes nothing and reports success.
        if (c == traits_type::eof())
            return traits_type::not_eof (c);
        const char ch = (char) c;
        return xsputn (&ch, 1) == 1 ? c : traits_type::eof();
    }

    // Carries on after partial writes and retries interrupted ones; returns the bytes written,
    // which is fewer than size when the write fails.
    std::streamsize xsputn (const char* data, std::streamsize size) override
    {
        std::streamsize done = 0;
        while (done < size)
        {
            const auto n = ::write (descriptor, data + done, (size_t) (size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }
};

DescriptorBuffer messagesBuffer;
std::ostream messagesStream (&messagesBuffer);
} // namespace

std::ostream& messagesOut() { return messagesStream; }

int messagesDescriptor() { return messagesBuffer.descriptor; }

bool messagesOnTerminal() { return isatty (messagesBuffer.descriptor) != 0; }

int messagesColumns()
{
    winsize size {};
    // Falls back to 80 when the descriptor is not a terminal or reports a width of zero.
    if (::ioctl (messagesBuffer.descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

juce::String DiagnosticsRedirect::redirect (const juce::File& file)
{
    const auto path = file == juce::File() ? juce::String ("/dev/null") : file.getFullPathName();
    const int target = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target < 0)
        return "cannot write " + path + ": " + juce::String (std::strerror (errno));

    // Flushes first, so text already buffered goes to the old target.
    std::cerr.flush();
    // Only the first redirect duplicates the original; later ones keep it. The copy takes the
    // lowest free descriptor from 3 up.
    if (messagesBuffer.descriptor == STDERR_FILENO)
        messagesBuffer.descriptor = ::fcntl (STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const bool moved = messagesBuffer.descriptor >= 0 && ::dup2 (target, STDERR_FILENO) >= 0;
    ::close (target);
    if (! moved)
    {
        // On failure, messages go back to descriptor 2 itself.
        messagesBuffer.descriptor = STDERR_FILENO;
        return "cannot redirect standard error: " + juce::String (std::strerror (errno));
    }
    return {};
}

DiagnosticsRedirect::~DiagnosticsRedirect()
{
    // There is nothing to restore if standard error was never moved.
    if (messagesBuffer.descriptor == STDERR_FILENO || messagesBuffer.descriptor < 0)
        return;
    std::cerr.flush();
    ::dup2 (messagesBuffer.descriptor, STDERR_FILENO);
    ::close (messagesBuffer.descriptor);
    messagesBuffer.descriptor = STDERR_FILENO;
}
} // namespace farsound::render
