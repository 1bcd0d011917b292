#pragma once

#include "Ground.h"

// The grounds a reflection can come from, each with the one number the impedance model needs.
// Pure data: safe on any thread.
namespace farsound
{
constexpr int groundCount = (int) groundChoices.size();

struct GroundSurface
{
    const char* name;
    bool reflects;                   // false only for off
    bool rigid;                      // reflects everything in phase: the reflection coefficient is exactly 1
    double flowResistivityKPasPerM2; // effective flow resistivity, kPa s/m^2 (unused when rigid)
};

// The surface of a choice; a value outside the list is off.
const GroundSurface& groundSurface (Ground ground) noexcept;
} // namespace farsound
