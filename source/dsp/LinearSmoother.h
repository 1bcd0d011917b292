#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// A value that glides linearly to each new target over a fixed number of samples: the same
// arithmetic as JUCE's linear SmoothedValue, so a glide is the same to the bit as the plug-in's
// always was, without JUCE. Belongs to one thread (the audio thread, or the preparing one).
namespace farsound
{
template <typename T>
class LinearSmoother
{
public:
    // Sets the glide's length to the whole samples in rampSeconds at the rate and ends any glide.
    void reset (double sampleRate, double rampSeconds) noexcept
    {
        stepsToTarget = (int) std::floor (rampSeconds * sampleRate);
        setCurrentAndTargetValue (target);
    }

    void setCurrentAndTargetValue (T value) noexcept
    {
        target = current = value;
        countdown = 0;
    }

    // A target within rounding of the present one changes nothing, so a glide under way goes on.
    void setTargetValue (T value) noexcept { setTargetValue (value, stepsToTarget); }

    // The same over `steps` samples instead of the glide's length (none: at once).
    void setTargetValue (T value, int steps) noexcept
    {
        if (! isNewTarget (value))
            return;
        if (steps <= 0)
        {
            setCurrentAndTargetValue (value);
            return;
        }
        target = value;
        countdown = steps;
        step = (target - current) / (T) countdown;
    }

    bool isNewTarget (T value) const noexcept { return ! nearlyEqual (value, target); }
    // False until reset gives the glide a length: every target is then taken at once.
    bool glides() const noexcept { return stepsToTarget > 0; }

    T getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;
        --countdown;
        if (isSmoothing())
            current += step;
        else
            current = target;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }
    T getCurrentValue() const noexcept { return current; }
    T getTargetValue() const noexcept { return target; }

private:
    static bool nearlyEqual (T a, T b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return std::equal_to<T>() (a, b);
        const T diff = std::abs (a - b);
        return diff <= std::numeric_limits<T>::min() || diff <= std::numeric_limits<T>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    T current = 0, target = 0, step = 0;
    int countdown = 0, stepsToTarget = 0;
};
} // namespace farsound
