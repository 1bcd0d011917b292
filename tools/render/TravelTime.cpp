/*
 * Renders a moving source as heard at a distance. SourcePath interpolates the source's distance
 * over emission time. For each output sample, ArrivalResampler solves for the emission time whose
 * sound arrives then, and reads the emitted signal there through a tabulated Kaiser-windowed sinc.
 * Emitted audio is pulled from the Emitter in blocks into a power-of-two ring per channel, only as
 * far ahead as the kernel needs. Output samples are produced in order, because nextArrival,
 * lastEmission and the ring carry over between render calls.
 */
#include "TravelTime.h"

#include <algorithm>
#include <cmath>

namespace farsound::render
{
namespace
{
// The kernel sinc(x) * kaiser(x / halfWidth), tabulated at 1/512 sample and read linearly.
class Kernel
{
public:
    static constexpr int stepsPerSample = 512;

    Kernel()
    {
        constexpr double beta = 9.0;
        // The table covers halfWidth samples plus one spare step, 32 * 512 + 2 = 16386 entries, so
        // at() can read table[index + 1] up to x = halfWidth, where the window is already 0.
        const int size = ArrivalResampler::halfWidth * stepsPerSample + 2;
        table.resize ((size_t) size);
        for (int i = 0; i < size; ++i)
        {
            const double x = (double) i / stepsPerSample;
            const double r = x / ArrivalResampler::halfWidth;
            const double window = r < 1.0 ? besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta) : 0.0;
            const double sinc = x == 0.0 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
            table[(size_t) i] = sinc * window;
        }
    }

    double at (double x) const noexcept
    {
        // The kernel is even, so only |x| is tabulated; past the last pair of entries it reads as
        // 0.
        const double position = std::abs (x) * stepsPerSample;
        const auto index = (size_t) position;
        if (index + 1 >= table.size())
            return 0.0;
        const double t = position - (double) index;
        return table[index] + t * (table[index + 1] - table[index]);
    }

private:
    static double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        // Power series of I0: each term is the previous one times (x / 2k)^2, summed for k = 1 to
        // 49.
        for (int k = 1; k < 50; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    std::vector<double> table;
};

const Kernel& kernel()
{
    // Built once, on first use, and shared by every resampler.
    static const Kernel k;
    return k;
}
} // namespace

SourcePath::SourcePath (std::vector<double> metres, juce::int64 lengthInSamples)
    : points (std::move (metres)), length (lengthInSamples)
{
    // An empty path becomes one point at 0 metres, so every later member can read points.front().
    if (points.empty())
        points.push_back (0.0);
}

double SourcePath::segmentLength() const noexcept
{
    // Samples between neighbouring points: 3 points over 1001 samples give (1001 - 1) / 2 = 500,
    // with the last point at sample length - 1.
    return points.size() > 1 ? (double) juce::jmax ((juce::int64) 1, length - 1) / (double) (points.size() - 1) : 1.0;
}

double SourcePath::metresAt (double sample) const noexcept
{
    if (points.size() == 1)
        return points.front();
    // Clamping holds the source at the first or last point outside the path; with 500-sample
    // segments, sample 750 gives s = 1.5 and i = 1, halfway between points 1 and 2.
    const double s = std::clamp (sample / segmentLength(), 0.0, (double) (points.size() - 1));
    // At the very end s = 2 would start a segment that does not exist, so i stays on the last
    // segment and returns the last point.
    const auto i = std::min ((size_t) s, points.size() - 2);
    return points[i] + (s - (double) i) * (points[i + 1] - points[i]);
}

double SourcePath::metresPerSampleAt (double sample) const noexcept
{
    if (points.size() == 1)
        return 0.0;
    const double s = sample / segmentLength();
    // Outside the path the source is held still, matching metresAt, so Newton's slope there is 1.
    if (s < 0.0 || s > (double) (points.size() - 1))
        return 0.0;
    const auto i = std::min ((size_t) s, points.size() - 2);
    return (points[i + 1] - points[i]) / segmentLength();
}

double SourcePath::largestMetres() const noexcept
{
    return *std::max_element (points.begin(), points.end());
}

double SourcePath::fastestMetresPerSample() const noexcept
{
    double fastest = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        fastest = std::max (fastest, std::abs (points[i] - points[i - 1]) / segmentLength());
    return fastest;
}

ArrivalResampler::ArrivalResampler (int numChannels, double sampleRate, const SourcePath& sourcePath, double metresPerSecond,
                                    juce::int64 emittedSamples, int blockSize, Emitter emit)
    : channels (numChannels), path (sourcePath), samplesPerMetre (sampleRate / metresPerSecond),
      emittedLength (emittedSamples), emitter (std::move (emit)), block (numChannels, blockSize)
{
    // The last emitted sample plus the longest travel: 343 m at 48 kHz and 343 m/s adds 48000
    // samples.
    outputSamples = emittedLength + (juce::int64) std::ceil (path.largestMetres() * samplesPerMetre);

    // Room for the widest kernel (an approaching source at up to half the speed of sound
    // doubles it) and two blocks of emission ahead of it.
    juce::int64 size = 1;
    // Smallest power of two at or above the bound, so indices wrap with & mask; blockSize 512
    // needs 256 + 2048 = 2304, giving 4096.
    while (size < 8 * halfWidth + 4 * (juce::int64) blockSize)
        size <<= 1;
    mask = size - 1;
    ring.assign ((size_t) channels, std::vector<float> ((size_t) size, 0.0f));
    // Newton's first guess: for a still source at distance d, the sound heard at output sample 0
    // left d * samplesPerMetre samples earlier.
    lastEmission = -path.metresAt (0.0) * samplesPerMetre;
}

// Solves te + d(te) * samplesPerMetre = arrival by Newton's method from the last solution; the
// left side rises steadily while the source is slower than sound.
double ArrivalResampler::emissionTimeFor (double arrival) noexcept
{
    // Consecutive arrivals are one sample apart, so the previous solution starts close to the
    // answer.
    double te = lastEmission;
    for (int i = 0; i < 30; ++i)
    {
        const double f = te + path.metresAt (te) * samplesPerMetre - arrival;
        const double slope = 1.0 + path.metresPerSampleAt (te) * samplesPerMetre;
        const double step = f / slope;
        te -= step;
        if (std::abs (step) < 1.0e-9)
            break;
    }
    lastEmission = te;
    return te;
}

void ArrivalResampler::emitUpTo (juce::int64 sample)
{
    while (! ended && emitted <= sample)
    {
        // The emitter may return a whole block, so emitted can run past sample; the ring's spare
        // blocks hold that overshoot.
        const int n = emitter (block);
        if (n <= 0)
        {
            ended = true;
            break;
        }
        for (int c = 0; c < channels; ++c)
        {
            const float* src = block.getReadPointer (c);
            auto& r = ring[(size_t) c];
            for (int i = 0; i < n; ++i)
                r[(size_t) ((emitted + i) & mask)] = src[i];
        }
        emitted += n;
    }
}

void ArrivalResampler::render (juce::AudioBuffer<float>& out, int numSamples)
{
    const auto& k = kernel();
    for (int i = 0; i < numSamples; ++i, ++nextArrival)
    {
        const double te = emissionTimeFor ((double) nextArrival);
        // Emission samples per arrival sample: above 1 while the source approaches.
        const double compression = 1.0 / (1.0 + path.metresPerSampleAt (te) * samplesPerMetre);
        // Lowering the cutoff by the compression keeps the compressed signal below the output's
        // Nyquist: compression 2 gives fc = 0.475, while a receding source keeps 0.95.
        const double fc = cutoff * std::min (1.0, 1.0 / compression);
        // Widening the kernel by 1 / fc keeps its halfWidth zero crossings: fc = 0.95 gives span
        // 34, fc = 0.475 gives 68.
        const auto span = (juce::int64) std::ceil (halfWidth / fc);
        const auto centre = (juce::int64) std::floor (te);
        emitUpTo (std::min (centre + span, emittedLength - 1));

        for (int c = 0; c < channels; ++c)
        {
            const auto& r = ring[(size_t) c];
            double sum = 0.0;
            // Only samples already emitted and not yet overwritten in the ring contribute; the
            // others count as silence.
            for (juce::int64 s = centre - span + 1; s <= centre + span; ++s)
                if (s >= 0 && s < emitted && s >= emitted - (mask + 1) + 1)
                    sum += r[(size_t) (s & mask)] * k.at ((te - (double) s) * fc);
            // Scaling by fc restores unit gain for the widened, lower-cutoff kernel.
            out.setSample (c, i, (float) (fc * sum));
        }
    }
}
} // namespace farsound::render
