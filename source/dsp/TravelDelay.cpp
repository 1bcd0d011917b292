#include "TravelDelay.h"

#include "ExactlyEqual.h"
#include "FloatDot.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
namespace
{
// Below this margin (in samples) between the kernel's last tap and the newest sample, the read
// blends into linear interpolation, which needs no sample after the read point: a source close
// enough for its delay to be shorter than the kernel is still heard, undistorted.
constexpr double blendSamples = 16.0;

// Delays closer than this (in samples) are the same delay.
constexpr double sameDelay = 1.0e-6;

// A splice whose best match is less alike than this finds nothing like the old reading: it goes to
// the travel time itself.
constexpr double unrelatedBelow = 0.5;

std::int64_t historyFor (double sampleRate, double maxDelaySeconds) noexcept
{
    return (std::int64_t) std::ceil (maxDelaySeconds * sampleRate) + FractionalKernels::maxTaps + 4;
}

float smoothstep (double t) noexcept { return (float) (t * t * (3.0 - 2.0 * t)); }

double smoothstepExact (double t) noexcept { return t * t * (3.0 - 2.0 * t); }
} // namespace

TravelDelay::TravelDelay (int numChannels, double sampleRate, double maxDelaySeconds)
    : kernels (FractionalKernels::shared()), channels (std::clamp (numChannels, 1, maxChannels)), rate (sampleRate),
      longest (maxDelaySeconds * sampleRate), capacity (historyFor (sampleRate, maxDelaySeconds)),
      fadeLength (std::max (1, (int) std::lround (fadeSeconds * sampleRate))), search (channels, sampleRate)
{
    for (int c = 0; c < channels; ++c)
        ring[c].assign ((size_t) (capacity + FractionalKernels::maxTaps), 0.0f);
    knots.assign ((size_t) (capacity / knotSpacing + 4), 0.0);
}

void TravelDelay::restart (Travel mode) noexcept
{
    for (int c = 0; c < channels; ++c)
        std::fill (ring[c].begin(), ring[c].end(), 0.0f);
    std::fill (knots.begin(), knots.end(), 0.0);
    written = knotCount = 0;
    cell = -1;
    glideDelay = latestTarget = 0.0;
    current = incoming = Source {};
    fading = started = false;
    fadeIn = false;
    fadePosition = searchHold = 0;
    fadeLikeness = 1.0;
    lastMode = mode; // not idle: switched off, it fades out as ever
}

std::size_t TravelDelay::memoryBytes (int numChannels, double sampleRate, double maxDelaySeconds) noexcept
{
    const auto history = historyFor (sampleRate, maxDelaySeconds);
    return (size_t) std::clamp (numChannels, 1, maxChannels) * (size_t) (history + FractionalKernels::maxTaps) * sizeof (float)
           + (size_t) (history / knotSpacing + 4) * sizeof (double) + SpliceSearch::memoryBytes (numChannels, sampleRate);
}

void TravelDelay::addKnot (double target) noexcept
{
    double delay = std::clamp (target, 0.0, longest);
    latestTarget = delay;
    // The delay changes by at most half a sample per sample: a source at half the speed of sound.
    if (knotCount > 0)
    {
        const double previous = knot (knotCount - 1);
        delay = std::clamp (delay, previous - 0.5 * knotSpacing, previous + 0.5 * knotSpacing);
    }
    knots[(size_t) (knotCount % (std::int64_t) knots.size())] = delay;
    ++knotCount;
}

void TravelDelay::write (const float* frame) noexcept
{
    // Switched on while the sound plays, the delay holds nothing from before: what it records
    // fades in, so the first sound to arrive does not start with a click.
    const float gain = fadeIn && written < fadeLength ? smoothstep ((double) (written + 1) / fadeLength) : 1.0f;
    const auto index = written % capacity;
    for (int c = 0; c < channels; ++c)
    {
        const float x = gain * frame[c];
        ring[c][(size_t) index] = x;
        // The mirror after the end keeps every kernel's samples contiguous.
        if (index < FractionalKernels::maxTaps)
            ring[c][(size_t) (capacity + index)] = x;
    }
}

const float* TravelDelay::slot (int channel, std::int64_t sample) const noexcept
{
    const auto index = ((sample % capacity) + capacity) % capacity;
    return ring[channel].data() + index;
}

TravelDelay::Position TravelDelay::delayedBy (double delay) const noexcept
{
    const double whole = std::ceil (delay);
    return { written - (std::int64_t) whole, whole - delay, 1.0 };
}

// The arrival time of knot k is k * spacing + D(k); between two knots it is linear. The cursor
// moves to the last knot that has arrived, and the emission time heard now is found in the cell
// after it by one division. Before the first knot and after the last, D is held.
TravelDelay::Position TravelDelay::emissionPoint() noexcept
{
    const double spacing = knotSpacing;
    auto arrived = [&] (std::int64_t k) { return (double) (written - k * knotSpacing) >= knot (k); };
    while (cell + 1 < knotCount && arrived (cell + 1))
        ++cell;

    if (cell < 0 || cell + 1 >= knotCount)
        return delayedBy (knot (cell < 0 ? 0 : cell));

    const double from = knot (cell), to = knot (cell + 1);
    const double width = spacing + to - from; // output samples the cell spans, at least spacing / 2
    const double offset = spacing * ((double) (written - cell * knotSpacing) - from) / width;
    const double whole = std::floor (offset);
    return { cell * knotSpacing + (std::int64_t) whole, offset - whole, spacing / width };
}

TravelDelay::Source TravelDelay::wanted (Travel mode) const noexcept
{
    const double delay = latestTarget;
    switch (mode)
    {
        case Travel::doppler:
            return { Source::gliding, 0.0 };
        case Travel::delay:
            if (current.kind == Source::fixed && std::abs (current.nominal - delay) <= sameDelay)
                return current;
            return { Source::fixed, delay, delay };
        case Travel::off:
            break;
    }
    return { Source::direct, 0.0 };
}

// From the fixed delay read now to one standing for `nominal`: the delay whose reading matches the
// current one best, within the search's reach of nominal, and how alike the two are (which sets
// the fade's law). Without a match, nominal itself, faded at the power of the two readings there.
TravelDelay::Source TravelDelay::splice (double nominal) noexcept
{
    const double old = current.delay;
    const std::int64_t reach = search.reach(), span = search.span();
    std::int64_t lowest = std::max ((std::int64_t) std::ceil (nominal - (double) reach - old), (std::int64_t) std::ceil (-old));
    std::int64_t highest = std::min ((std::int64_t) std::floor (nominal + (double) reach - old), (std::int64_t) std::floor (longest - old));
    // The stretch compared: the fade's middle, or earlier where a shorter delay has not received it.
    const std::int64_t oldWhole = written - (std::int64_t) std::ceil (old);
    const std::int64_t from = std::min (oldWhole + fadeLength / 2 - span / 2, written + 1 - span + std::min<std::int64_t> (lowest, 0));
    const std::int64_t oldest = written - capacity + 1;
    highest = std::min (highest, from - oldest);
    if (highest < lowest || from < oldest)
    {
        fadeLikeness = 0.0;
        return { Source::fixed, nominal, nominal };
    }

    const SpliceSearch::Ring stored { { ring[0].data(), ring[channels - 1].data() }, channels, capacity };
    const auto match = search.find (stored, from, lowest, highest, nominal - old);
    if (match.likeness < unrelatedBelow)
    {
        fadeLikeness = std::clamp (match.likenessNominal, 0.0, 1.0);
        return { Source::fixed, nominal, nominal };
    }
    fadeLikeness = std::clamp (match.likeness, 0.0, 1.0);
    return { Source::fixed, old + (double) match.shift, nominal };
}

// A change of source starts a fade, except a splice that lands where the delay already reads: it
// takes the new aim and waits a fade's length before searching again.
void TravelDelay::startChange (Source next) noexcept
{
    fadeLikeness = 1.0;
    if (next.kind == Source::fixed && current.kind == Source::fixed)
    {
        if (searchHold > 0)
            return;
        next = splice (next.nominal);
        if (std::abs (next.delay - current.delay) <= sameDelay)
        {
            current.nominal = next.nominal;
            searchHold = fadeLength;
            return;
        }
    }
    incoming = next;
    fading = true;
    fadePosition = 0;
}

const float* TravelDelay::fixedKernel (int bank, double fraction) noexcept
{
    for (int k : { newestKept, 1 - newestKept })
        if (kept[k].bank == bank && exactlyEqual (kept[k].fraction, fraction))
        {
            newestKept = k;
            return kept[k].taps;
        }
    newestKept = 1 - newestKept;
    auto& k = kept[newestKept];
    kernels.kernelAt (bank, fraction, k.taps);
    k.bank = bank;
    k.fraction = fraction;
    return k.taps;
}

void TravelDelay::readAt (const Position& at, bool fixed, float* out) noexcept
{
    const int bank = FractionalKernels::bankFor (at.compression);
    const int half = kernels.half (bank);
    const double margin = (double) (written - (at.whole + half));
    const double sinc = std::clamp (margin / blendSamples, 0.0, 1.0);

    float linear[maxChannels] {};
    if (sinc < 1.0)
        for (int c = 0; c < channels; ++c)
        {
            const float a = *slot (c, at.whole);
            linear[c] = at.fraction > 0.0 ? a + (float) at.fraction * (*slot (c, at.whole + 1) - a) : a;
        }

    if (sinc > 0.0)
    {
        const int taps = kernels.taps (bank);
        const float* x[maxChannels] {};
        float y[maxChannels] {};
        for (int c = 0; c < channels; ++c)
            x[c] = slot (c, at.whole - half + 1);
        if (fixed)
        {
            const float* kernel = fixedKernel (bank, at.fraction);
            for (int c = 0; c < channels; ++c)
                y[c] = dot (kernel, x[c], taps);
        }
        else
        {
            const auto rows = kernels.rowsAt (bank, at.fraction);
            blendedDots (rows.lower, rows.upper, rows.blend, x, channels, taps, y);
        }
        for (int c = 0; c < channels; ++c)
            out[c] = sinc >= 1.0 ? y[c] : linear[c] + (float) sinc * (y[c] - linear[c]);
        return;
    }
    for (int c = 0; c < channels; ++c)
        out[c] = linear[c];
}

void TravelDelay::read (const Source& source, const Position& glide, const float* input, float* out) noexcept
{
    switch (source.kind)
    {
        case Source::direct:
            std::copy (input, input + channels, out);
            return;
        case Source::gliding:
            readAt (glide, false, out);
            return;
        case Source::fixed:
            readAt (delayedBy (source.delay), true, out);
            return;
    }
}

void TravelDelay::process (float* frame, int numChannels, Travel mode) noexcept
{
    lastMode = mode;
    write (frame);
    const auto glide = emissionPoint();
    glideDelay = (double) (written - glide.whole) - glide.fraction;
    if (! started)
    {
        started = true;
        if (! fadeIn)
            current = wanted (mode);
    }

    if (searchHold > 0)
        --searchHold;
    if (! fading)
    {
        const auto next = wanted (mode);
        if (next.kind != current.kind || next.delay != current.delay || next.nominal != current.nominal)
            startChange (next);
    }

    float out[maxChannels];
    read (current, glide, frame, out);
    if (fading)
    {
        float in[maxChannels];
        read (incoming, glide, frame, in);
        const double t = (double) ++fadePosition / fadeLength;
        if (fadeLikeness >= 1.0)
        {
            const float toIncoming = smoothstep (t);
            for (int c = 0; c < channels; ++c)
                out[c] += toIncoming * (in[c] - out[c]);
        }
        else
        {
            // Gains x and 1 - x scaled so that, for readings of equal power and this correlation,
            // the sum keeps their power: equal power for unrelated readings.
            const double x = smoothstepExact (t), y = 1.0 - x;
            const double scale = 1.0 / std::sqrt (x * x + y * y + 2.0 * fadeLikeness * x * y);
            const auto toIncoming = (float) (x * scale), toCurrent = (float) (y * scale);
            for (int c = 0; c < channels; ++c)
                out[c] = toCurrent * out[c] + toIncoming * in[c];
        }
        if (fadePosition == fadeLength)
        {
            current = incoming;
            fading = false;
        }
    }
    std::copy (out, out + std::min (channels, numChannels), frame);
    ++written;
}

double TravelDelay::currentDelay() const noexcept
{
    switch (current.kind)
    {
        case Source::gliding:
            return glideDelay;
        case Source::fixed:
            return current.delay;
        case Source::direct:
            break;
    }
    return 0.0;
}
} // namespace farsound
