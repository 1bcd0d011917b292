#pragma once

#include "AbsorptionModel.h"
#include "GroundBank.h"
#include "GroundFitBasis.h"
#include "GroundSurface.h"

#include <cstdint>
#include <vector>

// The sound reflected by the ground, added to the direct sound after the cascade (which gives
// both paths the direct path's absorption and level) and before the travel delay (which then
// delays both by the direct path's travel time). What is left for the reflection is relative to
// the direct sound: its extra travel time, (r2 - r1) / c, read from a short delay line of its
// own, and its filter (GroundReflectionDesign: the reflection coefficient, the spreading and the
// air over the extra path). Both follow the scene from one redesign to the next: the delay and
// the filter's weights move linearly over the redesign interval, so a reflection whose path
// shortens or lengthens is heard Doppler-shifted against the direct sound, and a change of ground
// fades over the interval instead of clicking.
//
// The delay is read by 4-point Lagrange interpolation (2-point where the reflection arrives less
// than two samples after the direct sound), cheap enough to run beside a steady cascade.
namespace farsound
{
// Where the source, the listener and the ground are, at one redesign.
struct GroundScene
{
    Ground ground = Ground::off;
    double directMetres = 0.0;
    double sourceHeightMetres = 0.0, listenerHeightMetres = 0.0;
    double speedOfSound = 343.0; // m/s
    // The rate at which the direct path's travel time grows (seconds per second: the source's
    // speed away from the listener over c) when the travel delay glides after this stage, else 0.
    // The reflection is added at the direct sound's emission time, where its delay d solves
    // d (1 + this) = its extra travel time at te - d.
    double travelTimeSlope = 0.0;
    const AirTerms* air = nullptr;
};

class GroundStage
{
public:
    static constexpr int maxChannels = 2;
    // The longest extra path is twice the lower height (100 m), and sound is slowest at -30 °C
    // (313 m/s): 0.64 s.
    static constexpr double longestDelaySeconds = 0.7;
    static constexpr int rampLength = 63; // samples: the engine's redesign interval

    // Not the audio thread: memory for the rate (and up to maxChannels), the stage silent and off.
    void prepare (double sampleRate);

    // Audio thread: the delay line silent, the filters at rest, the scene taken at once.
    void restart (const GroundScene& scene) noexcept;

    // Audio thread, at a redesign: the scene the next rampLength samples move to.
    void aim (const GroundScene& scene) noexcept;

    // Audio thread: while false the stage leaves the sound alone (the ground is off and faded out).
    bool isActive() const noexcept { return active; }

    // Audio thread: adds the reflection to count frames of the channels from start, in place.
    template <int numChannels>
    void process (float* const* channels, int start, int count) noexcept;

private:
    void design (const GroundScene& scene, GroundReflectionCoefficients& out, double& delaySamples) noexcept;
    void clearMemory() noexcept;
    void remember (const GroundScene& scene) noexcept;
    void setReadWeights (double delay) noexcept;
    double read (int channel) const noexcept;
    // The rest of a block once the ramp has ended: the same sums without the ramp's, pass by
    // pass over up to steadyChunk frames at a time.
    static constexpr int steadyChunk = 64;
    template <int numChannels>
    void processSteady (float* const* channels, int start, int count) noexcept;

    double rate = 48000.0;
    GroundFitBasis basis;

    struct Weights
    {
        double direct = 0.0;
        groundbank::Lanes lanes; // multiplied by their pole's input scale
    };
    void fill (Weights& out, const GroundReflectionCoefficients& c) const noexcept;
    void refreshLanes() noexcept;

    GroundScene aimed; // the last scene aimed at, its air kept by value
    AirTerms aimedAir {};
    GroundReflectionCoefficients from, to; // weights at the ramp's start and end
    Weights fromWeights, toWeights;
    groundbank::Lanes poles;
    double delayFrom = 0.0, delayTo = 0.0;
    double lastExtraSeconds = -1.0; // the extra travel time last designed for (-1: none yet)
    int samplesSinceAim = 0;
    int rampPosition = rampLength;
    bool active = false, fadingOut = false;

    std::vector<float> ring[maxChannels]; // a power of two long
    std::int64_t mask = 0;
    std::int64_t written = 0; // frames written; the newest is written - 1
    // The interpolation for the delay last read: four weights from the sample before the
    // position's whole part, which lies readBack samples before the newest.
    double readDelay = -1.0;
    std::int64_t readBack = 0;
    double weights[4] {};
    groundbank::Lanes states; // the filter's
};
} // namespace farsound
