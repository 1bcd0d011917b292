#pragma once

#include <string>

// The names of a ladder's outputs: one input rendered at several distances into one folder as
// <stem>@<distance>.<ext>. The renderer and the Python batch both name their outputs here, so a
// distance has one spelling everywhere. JUCE-free, any thread.
namespace farsound
{
// A rung's name for a normalised distance, one spelling per distance: "300m", "1km", "1.5km",
// "299.9m" (984ft). Metres to a tenth below a kilometre, kilometres to a metre above, without
// trailing zeros.
std::string distanceName (float normalisedDistance);

// "door@300m.wav" for stem "door", the distance of 300 m and extension "wav" (without its dot).
std::string ladderFileName (const std::string& stem, float normalisedDistance, const std::string& extension);
} // namespace farsound
