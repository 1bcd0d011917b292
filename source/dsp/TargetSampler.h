#pragma once

#include "Cascade.h"

#include <array>

// The target curve sampled on a fixed grid of frequencies spread evenly in log frequency from
// 20 Hz to min(20 kHz, 0.45 * sampleRate), never above Nyquist. It follows the absorption
// model's band average, thinning the band's points where the curve is smooth across the band
// (the sum then agrees to a few hundredths of a dB), so a whole grid costs little.
namespace farsound
{
class TargetSampler
{
public:
    static constexpr int gridSize = 40;
    static constexpr double lowestHz = 20.0;

    void prepare (double sampleRate) noexcept;

    const std::array<double, gridSize>& frequenciesHz() const noexcept { return frequency; }
    double highestHz() const noexcept { return frequency.back(); }

    // Attenuation in dB at every grid frequency, capped and blended like the model's target.
    void sample (const DesignInputs& inputs, std::array<double, gridSize>& targetDb) const noexcept;

private:
    std::array<double, gridSize> frequency {};
};
} // namespace farsound
