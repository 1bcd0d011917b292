#pragma once

#include <array>

// What the sound's travel time through the air does to the output: nothing (the source is heard
// as it is emitted), a delay that glides with the distance and so bends the pitch of a moving
// source, or a delay that follows the distance by short crossfades and keeps the pitch. The
// stored value of the Travel Time parameter is the index.
namespace farsound
{
enum class Travel
{
    off,
    doppler,
    delay
};

// The choices' names, in the order of their stored index. Projects saved before the choice
// existed load as Off.
constexpr std::array<const char*, 3> travelChoices { "Off", "Doppler", "Delay" };
} // namespace farsound
