#include "AnchorTargetCache.h"

#include "ParameterScales.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace farsound
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// A band whose least attenuated point cuts at least this much averages to more than the design's
// cap: every level is then at most 10^(-7.201), and the sum's rounding (relative 1e-13) cannot
// bring the average back to 72 dB. The target is then the cap's, with no level computed.
constexpr float surelySaturatedDb = (float) designCapDb + 0.01f;

// The level of a point cut to the limit, with the arguments the band average passes.
const double limitLevel = std::pow (10.0, -(double) bandPointLimitDb / 10.0);

std::uint64_t bitsOf (double value) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; }
bool sameBits (double a, double b) noexcept { return bitsOf (a) == bitsOf (b); }
} // namespace

AnchorTrig anchorTrig (double frequencyHz, double sampleRate) noexcept
{
    const double w = twoPi * frequencyHz / sampleRate;
    return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
}

void AnchorTargetCache::use (const DesignInputs& in, double sampleRate) noexcept
{
    // Compared by their bits: -0 and +0 count as different air, so no sign carries over.
    if (hasAir && sameBits (in.temperature, temperature) && sameBits (in.humidity, humidity) && sameBits (in.altitude, altitude)
        && sameBits (sampleRate, rate))
        return;

    hasAir = true;
    temperature = in.temperature;
    humidity = in.humidity;
    altitude = in.altitude;
    rate = sampleRate;
    terms = airTermsFromNormalised (temperature, humidity, altitude);
    for (int i = 0; i < bandPoints; ++i)
    {
        offsets[(size_t) i] = bandOffset (i);
        weights[(size_t) i] = bandWeight (i);
    }
    clear();
}

void AnchorTargetCache::clear() noexcept
{
    count = 0;
    slots.fill (0);
}

int AnchorTargetCache::slotOf (double frequencyHz) noexcept
{
    return (int) ((bitsOf (frequencyHz) * 0x9E3779B97F4A7C15ull) >> 57) % slotCount;
}

AnchorTargetCache::Entry& AnchorTargetCache::entryFor (double frequencyHz) noexcept
{
    const auto bits = bitsOf (frequencyHz);
    int slot = slotOf (frequencyHz);
    while (slots[(size_t) slot] != 0)
    {
        auto& e = entries[(size_t) slots[(size_t) slot] - 1];
        if (bitsOf (e.frequencyHz) == bits)
            return e;
        slot = (slot + 1) % slotCount;
    }

    if (count == capacity)
    {
        clear();
        slot = slotOf (frequencyHz);
    }
    auto& e = entries[(size_t) count];
    fill (e, frequencyHz);
    slots[(size_t) slot] = (std::int8_t) ++count;
    return e;
}

void AnchorTargetCache::fill (Entry& e, double frequencyHz) const noexcept
{
    e.frequencyHz = frequencyHz;

    // The band points as targetAttenuationDb computes them.
    const double f0 = (double) (float) frequencyHz;
    e.weightSum = 0.0;
    e.canProveSaturation = false;
    bool allFinite = true;
    for (int i = 0; i < bandPoints; ++i)
    {
        const double f = f0 + bandSigmaHz * offsets[(size_t) i];
        e.inBand[(size_t) i] = ! (f <= 1.0);
        if (! e.inBand[(size_t) i])
            continue;
        const float fPoint = std::clamp ((float) f, 1.0f, 100000.0f);
        const auto alpha = (float) airAbsorptionDbPerMetre ((double) fPoint, terms);
        e.alpha[(size_t) i] = alpha;
        e.weightSum += weights[(size_t) i];
        allFinite = allFinite && std::isfinite (alpha);
        e.leastAlpha = e.canProveSaturation ? std::min (e.leastAlpha, alpha) : alpha;
        e.canProveSaturation = true;
    }
    e.canProveSaturation = e.canProveSaturation && allFinite;

    e.trig = anchorTrig (frequencyHz, rate);
    e.cornerUpperHz = -1.0;
}

double AnchorTargetCache::targetDb (double frequencyHz, float distance, float dryWet, bool& saturated) noexcept
{
    const auto& e = entryFor (frequencyHz);
    const float pathMetres = scales::distanceMetres (distance);
    const double wet = (double) scales::clampUnit (dryWet);

    // Rounding to float is monotonic, so no point cuts less than the least coefficient's.
    double cappedDb;
    if (e.canProveSaturation && std::min (pathMetres * e.leastAlpha, bandPointLimitDb) >= surelySaturatedDb)
    {
        saturated = true;
        cappedDb = designCapDb;
    }
    else
    {
        double power = 0.0;
        for (int i = 0; i < bandPoints; ++i)
        {
            if (! e.inBand[(size_t) i])
                continue;
            const float pointDb = std::min (pathMetres * e.alpha[(size_t) i], bandPointLimitDb);
            const double level = pointDb == bandPointLimitDb ? limitLevel : std::pow (10.0, -(double) pointDb / 10.0);
            power += weights[(size_t) i] * level;
        }
        const double bandDb = -10.0 * std::log10 (power / e.weightSum + 1.0e-30);
        saturated = bandDb >= designCapDb;
        cappedDb = std::min (bandDb, designCapDb);
    }

    const double wetAmplitude = std::pow (10.0, -cappedDb / 20.0);
    return -20.0 * std::log10 (wet * wetAmplitude + (1.0 - wet) + 1.0e-30);
}

AnchorTrig AnchorTargetCache::trig (double frequencyHz) noexcept { return entryFor (frequencyHz).trig; }

ShelfCorner AnchorTargetCache::corner (double lowerHz, double upperHz) noexcept
{
    auto& e = entryFor (lowerHz);
    if (bitsOf (e.cornerUpperHz) != bitsOf (upperHz))
    {
        e.cornerUpperHz = upperHz;
        e.corner = shelfCorner (std::sqrt (lowerHz * upperHz), rate);
    }
    return e.corner;
}
} // namespace farsound
