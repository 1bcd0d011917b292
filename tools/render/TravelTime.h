#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

// Travel time through air: where a moving source is at each emitted sample, and the listener's
// signal, in which each emitted sample arrives d/c later. A source that moves is then heard
// Doppler-shifted.
namespace farsound::render
{
// A distance that moves piecewise-linearly through points spread evenly over length samples of
// emission time; one point is a fixed distance. Before the first and after the last sample the
// source stays where it was.
class SourcePath
{
public:
    SourcePath (std::vector<double> metres, juce::int64 length);

    double metresAt (double sample) const noexcept;
    double metresPerSampleAt (double sample) const noexcept;
    double largestMetres() const noexcept;
    double fastestMetresPerSample() const noexcept;

private:
    double segmentLength() const noexcept;
    std::vector<double> points;
    juce::int64 length;
};

// The emitted signal as the listener hears it: output sample t holds the emission at the time
// te with te + d(te) / c = t, read between samples with a band-limited (Kaiser-windowed sinc)
// interpolator whose cutoff drops as the source approaches, so the compressed signal does not
// alias.
class ArrivalResampler
{
public:
    static constexpr int halfWidth = 32;        // zero crossings on each side of the kernel
    static constexpr double cutoff = 0.95;      // of Nyquist, for a still or receding source

    // Fills block (channels x up to its size) with the next emitted samples and returns how
    // many it wrote; 0 once the emission has ended.
    using Emitter = std::function<int (juce::AudioBuffer<float>& block)>;

    ArrivalResampler (int channels, double sampleRate, const SourcePath& path, double metresPerSecond,
                      juce::int64 emittedLength, int blockSize, Emitter emitter);

    // The emission plus the largest travel time, in samples.
    juce::int64 outputLength() const noexcept { return outputSamples; }

    // Writes the next numSamples output samples into out (channels x numSamples).
    void render (juce::AudioBuffer<float>& out, int numSamples);

private:
    double emissionTimeFor (double arrival) noexcept;
    void emitUpTo (juce::int64 sample);

    int channels;
    const SourcePath& path;
    double samplesPerMetre;
    juce::int64 emittedLength, outputSamples;
    Emitter emitter;

    juce::AudioBuffer<float> block;
    std::vector<std::vector<float>> ring; // emitted samples by index & mask
    juce::int64 mask = 0, emitted = 0;
    bool ended = false;
    juce::int64 nextArrival = 0;
    double lastEmission = 0.0;
};
} // namespace farsound::render
