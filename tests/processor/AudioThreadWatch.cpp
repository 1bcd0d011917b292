#include "AudioThreadWatch.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace
{
thread_local bool watching = false;
thread_local audio_thread_watch::Counts counts;

void noteAllocation() noexcept
{
    if (watching)
        ++counts.allocations;
}

void noteBlockingCall (const char* name) noexcept
{
    if (! watching)
        return;
    if (counts.blockingCalls++ == 0)
        counts.firstBlockingCall = name;
}

void* countedAllocation (std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

template <typename Function>
Function realFunction (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace audio_thread_watch
{
void start() noexcept
{
    counts = {};
    watching = true;
}

Counts stop() noexcept
{
    watching = false;
    return counts;
}
} // namespace audio_thread_watch

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocation (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return countedAllocation (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// The C library's locking, writing and sleeping entry points, noted and passed on.
#define FARSOUND_WATCHED(result, name, parameters, arguments)                  \
 extern "C" result name parameters                                             \
 {                                                                             \
  static result (*real) parameters = nullptr; /* no guard: a guard may lock */ \
  if (real == nullptr)                                                         \
   real = realFunction<result (*) parameters> (#name);                         \
  noteBlockingCall (#name);                                                    \
  return real arguments;                                                       \
 }

FARSOUND_WATCHED (int, pthread_mutex_lock, (pthread_mutex_t * m), (m))
FARSOUND_WATCHED (int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
FARSOUND_WATCHED (int, pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l))
FARSOUND_WATCHED (int, pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l))
FARSOUND_WATCHED (ssize_t, write, (int fd, const void* data, size_t size), (fd, data, size))
FARSOUND_WATCHED (size_t, fwrite, (const void* data, size_t size, size_t count, FILE* file), (data, size, count, file))
FARSOUND_WATCHED (int, fputs, (const char* text, FILE* file), (text, file))
FARSOUND_WATCHED (int, fputc, (int c, FILE* file), (c, file))
FARSOUND_WATCHED (int, putc, (int c, FILE* file), (c, file))
FARSOUND_WATCHED (int, fflush, (FILE * file), (file))
FARSOUND_WATCHED (int, nanosleep, (const struct timespec* duration, struct timespec* rest), (duration, rest))
FARSOUND_WATCHED (int, usleep, (useconds_t microseconds), (microseconds))
FARSOUND_WATCHED (int, sched_yield, (), ())
