#pragma once

#include <array>
#include <cmath>
#include <iosfwd>

// Designs the absorption cascade: the target curve sampled at adaptive anchor frequencies,
// realised by high-shelf steps between adjacent anchors, corrected in four iterations against
// the cascade's exact response at the anchors. All working storage has fixed capacity, so a
// design never allocates.

namespace farsound
{

constexpr int maxAnchors = 28;
constexpr int maxSteps = maxAnchors - 1;
constexpr int maxSections = 32;
constexpr int correctionIterations = 4;
constexpr double designCapDb = 72.0;
constexpr double refinementThresholdDb = 10.0;
constexpr double errorLimitDb = 12.0;
constexpr double smallestStepDb = 0.5;
constexpr double largestSectionGainDb = 18.0;

extern const std::array<double, 12> baseAnchorFrequencies;

// Coefficients of one second-order section, normalised so that a0 = 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

struct AnchorList
{
    int count = 0;
    std::array<double, maxAnchors> frequencyHz {};
    std::array<double, maxAnchors> targetDb {};
    std::array<bool, maxAnchors> saturated {};
};

using StepGains = std::array<double, maxSteps>;
using AnchorValues = std::array<double, maxAnchors>;

struct SectionList
{
    int count = 0; // sections 0 .. count-1 are placed; the rest are identity
    std::array<BiquadCoefficients, maxSections> sections {};
};

// The four normalised inputs of a design.
struct DesignInputs
{
    float distance, temperature, humidity, dryWet;
};

// Audio EQ Cookbook high shelf (Q 0.72) with gainDb above the corner; the corner is limited
// to 20 Hz .. 0.45 * sampleRate.
BiquadCoefficients highShelfCoefficients (double gainDb, double cornerHz, double sampleRate) noexcept;

// Base anchors with their targets, then refinement of steep intervals (lowest first).
AnchorList buildAnchorList (const DesignInputs& inputs) noexcept;

// The same for any target: target (frequencyHz, saturated&) returns the attenuation in dB.
template <typename Target>
AnchorList buildAnchorList (const Target& target) noexcept
{
    AnchorList list;
    auto insert = [&] (int position, double frequencyHz) {
        for (int k = list.count; k > position; --k)
        {
            list.frequencyHz[(size_t) k] = list.frequencyHz[(size_t) k - 1];
            list.targetDb[(size_t) k] = list.targetDb[(size_t) k - 1];
            list.saturated[(size_t) k] = list.saturated[(size_t) k - 1];
        }
        bool saturated = false;
        list.frequencyHz[(size_t) position] = frequencyHz;
        list.targetDb[(size_t) position] = target (frequencyHz, saturated);
        list.saturated[(size_t) position] = saturated;
        ++list.count;
    };

    for (double f : baseAnchorFrequencies)
        insert (list.count, f);

    // Bisect the lowest interval whose targets differ by more than the threshold, until none
    // is left or the list is full.
    while (list.count >= 2 && list.count < maxAnchors)
    {
        int steep = 0;
        for (int i = 1; i < list.count && steep == 0; ++i)
            if (std::abs (list.targetDb[(size_t) i] - list.targetDb[(size_t) i - 1]) > refinementThresholdDb)
                steep = i;
        if (steep == 0)
            break;
        insert (steep, std::sqrt (list.frequencyHz[(size_t) steep - 1] * list.frequencyHz[(size_t) steep]));
    }
    return list;
}

// Step gains to sections: one shelf per step of at least 0.5 dB, steps above 18 dB split into
// equal sections, at most 32 sections in all.
SectionList placeShelfSections (const AnchorList& anchors, const StepGains& gains, double sampleRate) noexcept;

// Attenuation in dB realised by the sections placed for these step gains, at every anchor.
AnchorValues realisedAttenuationDb (const AnchorList& anchors, const StepGains& gains, double sampleRate) noexcept;

// The exact magnitude response in dB of the placed sections at hz.
double cascadeResponseDb (const SectionList& sections, double hz, double sampleRate) noexcept;

// True while the distance lies within 0.01 of 0.5: designs then print a diagnostic table.
bool isInDiagnosticWindow (float distance) noexcept;

struct CascadeDesign
{
    AnchorList anchors;
    StepGains gains {};
    SectionList sections;
};

struct DiagnosticTable;

// The whole design. When table is given, the numbers of the diagnostic table are recorded in it.
void designAbsorptionCascade (const DesignInputs& inputs, double sampleRate,
                              CascadeDesign& out, DiagnosticTable* table) noexcept;

// The same, writing the diagnostic table's text to diagnostics (off the audio thread: tools and
// tests).
void designAbsorptionCascade (const DesignInputs& inputs, double sampleRate,
                              CascadeDesign& out, std::ostream& diagnostics);

} // namespace farsound
