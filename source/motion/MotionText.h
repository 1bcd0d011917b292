#pragma once

#include <optional>
#include <string>

// The texts of a motion that are not a parameter's: a time on a path ("4s", "250ms"), a pass-by's
// speed ("90km/h") and the moment it is heard closest ("12.5s", "-2s"). JUCE-free, any thread.
namespace farsound
{
// The text without spaces and tabs at either end.
std::string trimmed (const std::string& text);
// "4s", "250ms": seconds (not negative), or nothing.
std::optional<double> parsePathSeconds (const std::string& text);
// "25m/s", "90km/h", "55mph": metres per second (above 0), or nothing.
std::optional<double> parseSpeed (const std::string& text);
// "12.5", "12.5s", "-2s", "250ms": seconds (any finite number), or nothing.
std::optional<double> parseMoment (const std::string& text);
} // namespace farsound
