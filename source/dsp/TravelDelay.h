#pragma once

#include "FractionalKernels.h"
#include "SpliceSearch.h"
#include "Travel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The sound as the listener hears it after its travel through the air. A sample emitted at te
// arrives at te + D(te), D the travel time in samples for the source's distance at te, so a
// moving source is heard Doppler-shifted. D is given every knotSpacing samples and is linear in
// between, which makes the arrival time te + D(te) piecewise linear and, while the source is
// slower than sound, rising: the emission time heard at t is found exactly by walking a cursor
// over the knots and dividing within one. D follows its targets at most at half the speed of
// sound (a knob thrown, a preset): the pitch then stays between 2/3 and 2 times the source's.
//
// The output reads the stored signal between its samples through band-limited kernels. In the
// Delay mode the read point does not glide: it moves to the travel time of the newest distance in
// crossfades of 50 ms, one at a time, so a thrown knob does not sweep the pitch. Such a splice
// lands where the signal matches the one it leaves (SpliceSearch: a tone in phase, within half its
// period of the travel time, at most SpliceSearch::reachSeconds off) and is crossfaded for the
// power of the two readings' sum to stay the same (amplitude-complementary for alike readings,
// equal power for unrelated ones); a match that needs no move moves nothing. The delay then keeps
// that landing point until the travel time changes again, and the next splice aims at the travel
// time itself: the offset never accumulates. Changes of mode crossfade amplitude-complementary.
namespace farsound
{
class TravelDelay
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int knotSpacing = 32;
    static constexpr double fadeSeconds = 0.05;

    // Memory for delays up to maxDelaySeconds at this rate, allocated and written here (so the
    // audio thread never faults a page in). The output starts as the input, undelayed.
    TravelDelay (int numChannels, double sampleRate, double maxDelaySeconds);

    // The memory a delay of these dimensions holds, in bytes.
    static std::size_t memoryBytes (int numChannels, double sampleRate, double maxDelaySeconds) noexcept;

    // The first frame starts in the mode's own output instead of fading in from the undelayed
    // sound: for a delay made while the audio was stopped (the sound has not arrived yet).
    void startWithoutFade() noexcept { fadeIn = false; }

    // Audio thread: as if made now and started without a fade in this mode, its memory silent and
    // nothing on its way (no allocation): an offline render starts from the same state every time.
    void restart (Travel mode) noexcept;

    int numChannels() const noexcept { return channels; }
    double sampleRate() const noexcept { return rate; }

    // True when the next frame falls on a knot: give its target delay with addKnot first.
    bool knotDue() const noexcept { return written % knotSpacing == 0; }
    // The same for the frame ahead frames after the next.
    bool knotDueAfter (int ahead) const noexcept { return (written + ahead) % knotSpacing == 0; }
    void addKnot (double targetDelaySamples) noexcept;

    // One frame in, the frame the listener hears now out, in place. Channels beyond the delay's
    // own pass through.
    void process (float* frame, int numChannels, Travel mode) noexcept;

    // Off and faded out: the output is the input, and the delay may be let go.
    bool isIdle() const noexcept { return ! fading && current.kind == Source::direct && lastMode == Travel::off; }

    // The delay of the last output frame, in samples (0 while it passes the input through). In
    // the Delay mode, the delay read: up to SpliceSearch::reachSeconds off the travel time.
    double currentDelay() const noexcept;

private:
    // What a frame of output reads: the input itself, the gliding emission point, or a fixed delay.
    struct Source
    {
        enum Kind
        {
            direct,
            gliding,
            fixed
        } kind = direct;
        double delay = 0.0;   // the delay read (fixed)
        double nominal = 0.0; // the travel time it stands for (fixed): the splice's aim
    };

    // A point of the stored signal: a sample index and a fraction of a sample.
    struct Position
    {
        std::int64_t whole;
        double fraction;
        double compression; // emission samples per output sample there
    };

    void write (const float* frame) noexcept;
    Position emissionPoint() noexcept;
    Position delayedBy (double delay) const noexcept;
    void read (const Source& source, const Position& glide, const float* input, float* out) noexcept;
    // fixed: the position stays at one fraction from frame to frame (a fixed delay), so its
    // kernel is kept instead of blended again.
    void readAt (const Position& at, bool fixed, float* out) noexcept;
    const float* fixedKernel (int bank, double fraction) noexcept;
    const float* slot (int channel, std::int64_t sample) const noexcept;
    Source wanted (Travel mode) const noexcept;
    Source splice (double nominal) noexcept;
    void startChange (Source next) noexcept;
    double knot (std::int64_t k) const noexcept { return knots[(size_t) (k % (std::int64_t) knots.size())]; }

    const FractionalKernels& kernels;
    int channels;
    double rate;
    double longest;                       // samples
    std::int64_t capacity;                // samples of history per channel
    std::vector<float> ring[maxChannels]; // capacity + FractionalKernels::maxTaps (a mirror of the start)
    std::vector<double> knots;
    std::int64_t written = 0;   // frames written; the next is sample `written`
    std::int64_t knotCount = 0; // knots given; knot k is at sample k * knotSpacing
    std::int64_t cell = -1;     // the last knot whose arrival has passed
    double glideDelay = 0.0;
    double latestTarget = 0.0; // the newest knot's target, before the limit on its speed

    Source current, incoming;
    bool fading = false, started = false, fadeIn = true;
    int fadeLength, fadePosition = 0;
    double fadeLikeness = 1.0; // the two readings' correlation: 1 fades amplitude-complementary
    int searchHold = 0;        // frames before a splice that moved nothing may search again
    SpliceSearch search;
    Travel lastMode = Travel::off;
    // The kernels of the last two fixed delays read: a splice reads two at once.
    struct KeptKernel
    {
        int bank = -1;
        double fraction = -1.0;
        alignas (16) float taps[FractionalKernels::maxTaps] {};
    };
    KeptKernel kept[2];
    int newestKept = 0;
};
} // namespace farsound
