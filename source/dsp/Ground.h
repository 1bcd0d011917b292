#pragma once

#include <array>

// The ground between the source and the listener, whose reflection joins the direct sound: none
// (the sound travels as through free air) or one of five surfaces. The stored value of the Ground
// parameter is the index.
namespace farsound
{
enum class Ground
{
    off,
    hard,
    grass,
    snow,
    soil,
    water
};

// The choices' names, in the order of their stored index. Projects saved before the choice
// existed load as Off.
constexpr std::array<const char*, 6> groundChoices { "Off", "Hard", "Grass", "Snow", "Soil", "Water" };
} // namespace farsound
