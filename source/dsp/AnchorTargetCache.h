#pragma once

#include "AbsorptionModel.h"
#include "Cascade.h"
#include "ShelfFilters.h"

#include <array>
#include <cstdint>

// What the Classic design computes at an anchor frequency that depends only on the air
// (temperature, humidity, altitude) and the sample rate: the absorption coefficient at each
// point of the anchor's band, the anchor's e^{-jw}, the shelf corner to its upper neighbour.
// While only the distance and the mix move (a pass-by, a path, a recede) these stay, and a
// redesign evaluates the band's levels from them alone. The values are those the uncached
// computation makes, operation for operation, so the design keeps its bits.
namespace farsound
{
// e^{-jw} and e^{-2jw} at one anchor frequency.
struct AnchorTrig
{
    double c1, s1, c2, s2;
};

AnchorTrig anchorTrig (double frequencyHz, double sampleRate) noexcept;

// Fixed capacity, no allocation: whichever thread designs (the audio thread in the engine) owns
// one and calls every member.
class AnchorTargetCache
{
public:
    // More than the anchors of one design (28), so a design never evicts its own anchors twice.
    static constexpr int capacity = 64;

    // Keeps the cached values while the air and the rate are those of the last call, and
    // forgets them otherwise.
    void use (const DesignInputs& inputs, double sampleRate) noexcept;

    // targetAttenuationDb (frequencyHz, distance, terms of the air, dryWet, designCapDb, saturated),
    // bit for bit.
    double targetDb (double frequencyHz, float distance, float dryWet, bool& saturated) noexcept;

    AnchorTrig trig (double frequencyHz) noexcept;

    // shelfCorner (sqrt (lowerHz * upperHz), rate), kept with the lower anchor.
    ShelfCorner corner (double lowerHz, double upperHz) noexcept;

private:
    struct Entry
    {
        double frequencyHz = 0.0;
        std::array<float, bandPoints> alpha {}; // dB per metre at each band point
        std::array<bool, bandPoints> inBand {}; // above 1 Hz: the point takes part
        double weightSum = 0.0;
        bool canProveSaturation = false; // every alpha finite and at least one point in the band
        float leastAlpha = 0.0f;
        AnchorTrig trig {};
        double cornerUpperHz = -1.0;
        ShelfCorner corner {};
    };

    Entry& entryFor (double frequencyHz) noexcept;
    void fill (Entry& e, double frequencyHz) const noexcept;
    void clear() noexcept;

    static constexpr int slotCount = 2 * capacity; // open addressing, at most half full
    static int slotOf (double frequencyHz) noexcept;

    bool hasAir = false;
    float temperature = 0.0f, humidity = 0.0f, altitude = 0.0f;
    double rate = 0.0;
    AirTerms terms {};
    // The band's offsets and weights as the model has them, read without a call per point.
    std::array<double, bandPoints> offsets {}, weights {};

    int count = 0;
    std::array<Entry, capacity> entries {};
    std::array<std::int8_t, slotCount> slots {}; // entry index + 1, 0 for empty
};
} // namespace farsound
