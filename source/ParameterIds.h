#pragma once

// Parameter identifiers (host automation, saved state and editor) and their defaults.
namespace farsound
{
namespace ids
{
constexpr const char* distance = "distance";
constexpr const char* temperature = "temperature";
constexpr const char* humidity = "humidity";
constexpr const char* distanceAtt = "distanceAtt";
constexpr const char* dryWet = "dryWet";
constexpr const char* gain = "gain";
} // namespace ids

namespace defaults
{
constexpr float distance = 0.31071383f;    // 300 m
constexpr float temperature = 0.625f;      // 68 F, 20 C
constexpr float humidity = 0.7f;           // 70 %
constexpr float distanceAtt = 0.0f;        // no level drop
constexpr float dryWet = 1.0f;             // fully wet
constexpr float gain = 0.56233484f;        // 0 dB
} // namespace defaults

constexpr const char* stateType = "Farsound";
} // namespace farsound
