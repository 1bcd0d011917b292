#pragma once

#include "Cascade.h"

#include <array>
#include <cmath>
#include <iosfwd>

// The Classic design of the absorption cascade: the target curve sampled at adaptive anchor frequencies,
// realised by high-shelf steps between adjacent anchors, corrected in four iterations against
// the cascade's exact response at the anchors. All working storage has fixed capacity, so a
// design never allocates.

namespace farsound
{

constexpr int maxAnchors = 28;
constexpr int maxSteps = maxAnchors - 1;
constexpr int correctionIterations = 4;
constexpr double refinementThresholdDb = 10.0;
constexpr double errorLimitDb = 12.0;
constexpr double smallestStepDb = 0.5;
constexpr double largestSectionGainDb = 18.0;

extern const std::array<double, 12> baseAnchorFrequencies;

struct AnchorList
{
    int count = 0;
    std::array<double, maxAnchors> frequencyHz {};
    std::array<double, maxAnchors> targetDb {};
    std::array<bool, maxAnchors> saturated {};
};

using StepGains = std::array<double, maxSteps>;
using AnchorValues = std::array<double, maxAnchors>;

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

// True while the distance lies within 0.01 of 0.5: designs then print a diagnostic table.
bool isInDiagnosticWindow (float distance) noexcept;

struct ClassicDesign
{
    AnchorList anchors;
    StepGains gains {};
    SectionList sections;
};

struct DiagnosticTable;
class AnchorTargetCache;

// The whole design. When table is given, the numbers of the diagnostic table are recorded in it.
// From scratch: any thread (tools, the editor, tests).
void designClassicCascade (const DesignInputs& inputs, double sampleRate, ClassicDesign& out, DiagnosticTable* table) noexcept;

// The same design, keeping in cache what depends only on the air and the rate for the next one:
// the thread that owns cache (the audio thread in the engine). The same bits as from scratch.
void designClassicCascade (const DesignInputs& inputs, double sampleRate, ClassicDesign& out, DiagnosticTable* table,
                           AnchorTargetCache& cache) noexcept;

// The same, writing the diagnostic table's text to diagnostics (off the audio thread: tools and
// tests).
void designClassicCascade (const DesignInputs& inputs, double sampleRate, ClassicDesign& out, std::ostream& diagnostics);

} // namespace farsound
