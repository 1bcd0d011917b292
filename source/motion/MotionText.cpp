#include "motion/MotionText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace farsound
{
std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

namespace
{
bool endsWithIgnoringCase (const std::string& text, const char* suffix)
{
    const size_t n = std::strlen (suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower ((unsigned char) text[text.size() - n + i]) != std::tolower ((unsigned char) suffix[i]))
            return false;
    return true;
}

// Digits with at most one point, at least one digit, optionally after a minus: its value, or
// nothing (no exponent, no sign but the minus, no spaces inside, nothing after).
std::optional<double> plainNumber (const std::string& text, bool allowMinus)
{
    const size_t start = allowMinus && ! text.empty() && text[0] == '-' ? 1 : 0;
    int digits = 0, points = 0;
    for (size_t i = start; i < text.size(); ++i)
    {
        if (std::isdigit ((unsigned char) text[i]))
            ++digits;
        else if (text[i] == '.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    const double value = std::strtod (text.c_str(), nullptr);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<double> parsePathSeconds (const std::string& given)
{
    const auto text = trimmed (given);
    const bool millis = endsWithIgnoringCase (text, "ms");
    if (! millis && ! endsWithIgnoringCase (text, "s"))
        return std::nullopt;
    const auto number = plainNumber (trimmed (text.substr (0, text.size() - (millis ? 2 : 1))), false);
    if (! number.has_value())
        return std::nullopt;
    return *number / (millis ? 1000.0 : 1.0);
}

std::optional<double> parseSpeed (const std::string& given)
{
    const auto text = trimmed (given);
    const std::pair<const char*, double> units[] = { { "m/s", 1.0 }, { "km/h", 1000.0 / 3600.0 }, { "mph", 1609.344 / 3600.0 } };
    for (const auto& [unit, metresPerSecond] : units)
        if (endsWithIgnoringCase (text, unit))
        {
            const auto number = plainNumber (trimmed (text.substr (0, text.size() - std::strlen (unit))), false);
            if (! number.has_value() || ! (*number > 0.0))
                return std::nullopt;
            return *number * metresPerSecond;
        }
    return std::nullopt;
}

std::optional<double> parseMoment (const std::string& given)
{
    const auto text = trimmed (given);
    const bool millis = endsWithIgnoringCase (text, "ms");
    const size_t unit = millis ? 2 : (endsWithIgnoringCase (text, "s") ? 1 : 0);
    const auto number = plainNumber (trimmed (text.substr (0, text.size() - unit)), true);
    if (! number.has_value())
        return std::nullopt;
    return *number / (millis ? 1000.0 : 1.0);
}
} // namespace farsound
