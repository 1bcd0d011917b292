#include "ParameterTable.h"

#include "Design.h"
#include "SpeedOfSound.h"
#include "Travel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>

namespace farsound
{
std::string oneDecimal (double value, const char* unit)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text.setf (std::ios_base::fixed);
    text.precision (1);
    text << value << unit;
    return text.str();
}

namespace
{
// ---- Value texts ---------------------------------------------------------------------------

std::string distanceHostText (float v) { return oneDecimal (scales::distanceFeetForText (v), " ft"); }

// Feet up to a mile, then miles; metres up to a kilometre, then kilometres.
std::string distanceDisplayText (float v, Units units)
{
    if (units == Units::metric)
    {
        const float metres = scales::distanceMetres (v);
        return metres >= 1000.0f ? oneDecimal (metres / 1000.0f, " km") : oneDecimal (metres, " m");
    }
    const float feet = scales::distanceFeet (v);
    return feet >= scales::feetPerMile ? oneDecimal (feet / scales::feetPerMile, " mi") : oneDecimal (feet, " ft");
}

std::string temperatureHostText (float v) { return oneDecimal (scales::temperatureFahrenheit (v), " F"); }

std::string temperatureDisplayText (float v, Units units)
{
    const float fahrenheit = scales::temperatureFahrenheit (v);
    return units == Units::metric ? oneDecimal (scales::fahrenheitToCelsius (fahrenheit), " C") : oneDecimal (fahrenheit, " F");
}

std::string humidityText (float v) { return oneDecimal (scales::humidityPercent (v), " %"); }
std::string distanceAttText (float v) { return oneDecimal (scales::distanceAttDb (v), " dB"); }
std::string dryWetText (float v) { return oneDecimal (scales::dryWetPercent (v), " %"); }

std::string gainText (float v)
{
    const float level = scales::gainDb (v);
    if (! std::isfinite (level))
        return "-inf dB";
    return std::abs (level) < 0.05f ? "0.0 dB" : oneDecimal (level, " dB");
}

std::string altitudeHostText (float v) { return oneDecimal (scales::altitudeFeet (v), " ft"); }

std::string altitudeDisplayText (float v, Units units)
{
    return units == Units::metric ? oneDecimal (scales::altitudeMetres (v), " m") : altitudeHostText (v);
}

std::string heightHostText (float v) { return oneDecimal (scales::heightFeet (v), " ft"); }

std::string heightDisplayText (float v, Units units)
{
    return units == Units::metric ? oneDecimal (scales::heightMetres (v), " m") : heightHostText (v);
}

std::string designText (float v) { return designChoices[(size_t) designFor (v)]; }
std::string travelText (float v) { return travelChoices[(size_t) travelFor (v)]; }
std::string groundText (float v) { return groundChoices[(size_t) groundFor (v)]; }

// The same text in both unit systems.
template <std::string (*text) (float)>
std::string sameInBothUnits (float v, Units)
{
    return text (v);
}

// ---- Parsing -------------------------------------------------------------------------------

std::string lowerCase (std::string s)
{
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return s;
}

std::string trimmed (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr (first, s.find_last_not_of (" \t\r\n") - first + 1);
}

// A plain decimal number followed by an optional unit word; nothing else.
bool splitNumber (const std::string& text, double& number, std::string& unit)
{
    const auto t = trimmed (text);
    size_t end = 0;
    while (end < t.size() && (std::isdigit ((unsigned char) t[end]) || t[end] == '.' || t[end] == '-' || t[end] == '+'))
        ++end;
    const auto digits = t.substr (0, end);
    if (digits.find_first_of ("0123456789") == std::string::npos)
        return false;
    if (digits.find_last_of ("+-") != std::string::npos && digits.find_last_of ("+-") > 0)
        return false;
    if (digits.find ('.') != digits.rfind ('.'))
        return false;
    std::istringstream in (digits);
    in.imbue (std::locale::classic());
    in >> number;
    unit = lowerCase (trimmed (t.substr (end)));
    return ! in.fail() && std::isfinite (number);
}

// A bare 0 needs no unit: it is nothing in every unit.
bool isBareZero (double number, const std::string& unit) { return unit.empty() && number == 0.0; }

// "°C", "°F": the degree sign (UTF-8) before a temperature's unit letter is dropped.
std::string withoutDegreeSign (const std::string& unit)
{
    const std::string degree = "\xc2\xb0";
    return unit.compare (0, degree.size(), degree) == 0 ? unit.substr (degree.size()) : unit;
}

// A range's maximum as an error message quotes it, rounded: the quoted figure is accepted too
// and read as the maximum itself.
bool aboveQuotedMaximum (double value, double maximum, double quotedRounding) { return value > maximum + quotedRounding; }

ParsedValue fail (std::string error) { return { std::nullopt, std::move (error) }; }
ParsedValue ok (double value) { return { (float) std::clamp (value, 0.0, 1.0), {} }; }

ParsedValue parsePercent (const std::string& text, const char* what)
{
    double n = 0.0;
    std::string unit;
    if (! splitNumber (text, n, unit) || ! (unit.empty() || unit == "%"))
        return fail (std::string (what) + " must be a percentage, e.g. 70 or 70%");
    if (n < 0.0 || n > 100.0)
        return fail (std::string (what) + " must be between 0 and 100 %");
    return ok (n / 100.0);
}

ParsedValue parseDistance (const std::string& text)
{
    double n = 0.0;
    std::string unit;
    if (! splitNumber (text, n, unit))
        return fail ("distance must be a number with a unit: m, km, ft or mi (e.g. 300m)");

    double metres;
    if (unit == "m" || isBareZero (n, unit))
        metres = n;
    else if (unit == "km")
        metres = n * 1000.0;
    else if (unit == "ft")
        metres = scales::metresForFeet (n);
    else if (unit == "mi")
        metres = scales::metresForFeet (n * scales::feetPerMile);
    else if (unit.empty())
        return fail ("distance needs a unit: m, km, ft or mi (e.g. 300m)");
    else
        return fail ("unknown distance unit '" + unit + "': use m, km, ft or mi (e.g. 300m)");

    // 20 mi is 32.18688 km, quoted as 32.19 km.
    const double longest = scales::metresForFeet (scales::maxDistanceFeet);
    if (metres < 0.0 || aboveQuotedMaximum (metres, longest, 32190.0 - longest + 1e-6))
        return fail ("distance must be between 0 and 20 mi (32.19 km)");
    return ok (scales::normalisedDistanceForMetres (std::min (metres, longest)));
}

ParsedValue parseTemperature (const std::string& text)
{
    double n = 0.0;
    std::string unit;
    if (! splitNumber (text, n, unit))
        return fail ("temperature must be a number with a unit: C or F (e.g. 20C)");

    double fahrenheit;
    if (withoutDegreeSign (unit) == "f")
        fahrenheit = n;
    else if (withoutDegreeSign (unit) == "c")
        fahrenheit = scales::celsiusToFahrenheit (n);
    else
        return fail ("unknown temperature unit '" + unit + "': use C or F (e.g. 20C)");

    if (fahrenheit < -22.0 - 1e-9 || fahrenheit > 122.0 + 1e-9)
        return fail ("temperature must be between -22 and 122 F (-30 and 50 C)");
    return ok (scales::normalisedTemperatureForFahrenheit (fahrenheit));
}

ParsedValue parseHumidity (const std::string& text) { return parsePercent (text, "humidity"); }
ParsedValue parseDryWet (const std::string& text) { return parsePercent (text, "dry/wet"); }

ParsedValue parseDistanceAtt (const std::string& text)
{
    double n = 0.0;
    std::string unit;
    if (! splitNumber (text, n, unit) || ! (unit.empty() || unit == "db"))
        return fail ("distance attenuation must be a number of dB per doubling, e.g. 6");
    if (n < 0.0 || n > 18.0)
        return fail ("distance attenuation must be between 0 and 18 dB");
    return ok (scales::normalisedDistanceAttForDb (n));
}

ParsedValue parseGain (const std::string& text)
{
    if (lowerCase (trimmed (text)) == "-inf")
        return ok (0.0);

    double n = 0.0;
    std::string unit;
    if (! splitNumber (text, n, unit) || ! (unit.empty() || unit == "db"))
        return fail ("gain must be a number of dB (e.g. -3) or -inf");
    if (n > 20.0)
        return fail ("gain must be at most +20 dB (or -inf)");
    return ok (scales::normalisedGainForDb (n));
}

// A length in m, km or ft from 0 to highest metres (quoted in the messages as "<range>", whose
// feet, rounded, are accepted too), normalised by its parameter's scale.
ParsedValue parseMetres (const std::string& text, const std::string& what, const char* example, double highest, double quotedFeet,
                         const char* range, double (*normalised) (double))
{
    double n = 0.0;
    std::string unit;
    if (! splitNumber (text, n, unit))
        return fail (what + " must be a number with a unit: m, km or ft (e.g. " + example + ")");

    double metres;
    if (unit == "m" || isBareZero (n, unit))
        metres = n;
    else if (unit == "km")
        metres = n * 1000.0;
    else if (unit == "ft")
        metres = scales::metresForFeet (n);
    else if (unit.empty())
        return fail (what + " needs a unit: m, km or ft (e.g. " + example + ")");
    else
        return fail ("unknown " + what + " unit '" + unit + "': use m, km or ft (e.g. " + example + ")");

    if (metres < 0.0 || aboveQuotedMaximum (metres, highest, scales::metresForFeet (quotedFeet) - highest + 1e-9))
        return fail (what + " must be between 0 and " + range);
    return ok (normalised (std::min (metres, highest)));
}

// 9000 m is 29527.6 ft, quoted as 29528 ft.
ParsedValue parseAltitude (const std::string& text)
{
    return parseMetres (text, "altitude", "1600m", scales::maxAltitudeMetres, 29528.0, "9000 m (29528 ft)",
                        scales::normalisedAltitudeForMetres);
}

// A height above the ground, the source's or the listener's (what names it in the messages): 100 m
// is 328.08 ft, quoted as 328.1 ft.
ParsedValue parseHeight (const std::string& text, const std::string& what)
{
    return parseMetres (text, what, "1.8m", scales::maxHeightMetres, 328.1, "100 m (328.1 ft)", scales::normalisedHeightForMetres);
}

ParsedValue parseSourceHeight (const std::string& text) { return parseHeight (text, "source height"); }
ParsedValue parseListenerHeight (const std::string& text) { return parseHeight (text, "listener height"); }

// A choice's name, in any case: its index spread over 0..1 (what a host is handed).
template <size_t numChoices>
ParsedValue parseChoice (const std::string& text, const std::array<const char*, numChoices>& choices, const char* error)
{
    const auto wanted = lowerCase (trimmed (text));
    for (size_t i = 0; i < numChoices; ++i)
        if (wanted == lowerCase (choices[i]))
            return ok ((double) i / (double) (numChoices - 1));
    return fail (error);
}

ParsedValue parseDesign (const std::string& text) { return parseChoice (text, designChoices, "--design must be classic or precise"); }
ParsedValue parseTravel (const std::string& text) { return parseChoice (text, travelChoices, "--travel must be off, doppler or delay"); }
ParsedValue parseGround (const std::string& text)
{
    return parseChoice (text, groundChoices, "--ground must be off, hard, grass, snow, soil or water");
}

const std::array<ParameterRow, numParameters> rows { {
    { "distance", "Distance", 0.31071383f, nullptr, 0, true, distanceHostText, distanceDisplayText, parseDistance, "--distance", "D",
      "300m, 1.5km, 984ft, 2mi (0 to 20 mi)" },
    { "temperature", "Temperature", 0.625f, nullptr, 0, true, temperatureHostText, temperatureDisplayText, parseTemperature,
      "--temperature", "T", "20C or 68F (-30 to 50 C)" },
    { "humidity", "Humidity", 0.7f, nullptr, 0, true, humidityText, sameInBothUnits<humidityText>, parseHumidity, "--humidity", "H",
      "relative humidity in percent (0 to 100)" },
    { "distanceAtt", "Distance Att", 0.0f, nullptr, 0, true, distanceAttText, sameInBothUnits<distanceAttText>, parseDistanceAtt,
      "--distance-att", "A", "level drop in dB per doubling of distance (0 to 18)" },
    { "dryWet", "Dry/Wet", 1.0f, nullptr, 0, true, dryWetText, sameInBothUnits<dryWetText>, parseDryWet, "--dry-wet", "W",
      "share of the effect in percent (0 to 100)" },
    { "gain", "Gain", 0.56233484f, nullptr, 0, true, gainText, sameInBothUnits<gainText>, parseGain, "--gain", "G",
      "output gain in dB (up to +20) or -inf" },
    // Not automatable: a design change mid-note is a mix decision, not a gesture.
    { "design", "Design", 0.0f, designChoices.data(), (int) designChoices.size(), false, designText, sameInBothUnits<designText>,
      parseDesign, "--design", "D", "classic (default) or precise: how the cascade follows the curve" },
    { "altitude", "Altitude", 0.0f, nullptr, 0, true, altitudeHostText, altitudeDisplayText, parseAltitude, "--altitude", "ALT",
      "1600m or 5250ft above sea level (0 to 9000 m): the air's pressure" },
    // Not automatable: switching it on takes memory, which is made ready off the audio thread.
    { "travel", "Travel Time", 0.0f, travelChoices.data(), (int) travelChoices.size(), false, travelText, sameInBothUnits<travelText>,
      parseTravel, "--travel", "MODE", "off (default), doppler or delay: the sound arrives after its travel time" },
    // Not automatable: the ground is the scene's, chosen for a whole take, not a gesture.
    { "ground", "Ground", 0.0f, groundChoices.data(), (int) groundChoices.size(), false, groundText, sameInBothUnits<groundText>,
      parseGround, "--ground", "SURFACE", "off (default), hard, grass, snow, soil or water: the ground's surface" },
    // Defaults 1.8 m and 1.5 m: a mouth or a loudspeaker and an ear, standing.
    { "sourceHeight", "Source Height", 0.36628416f, nullptr, 0, true, heightHostText, heightDisplayText, parseSourceHeight,
      "--source-height", "H", "1.8m or 5.9ft above the ground (0 to 100 m)" },
    { "listenerHeight", "Listener Height", 0.34996355f, nullptr, 0, true, heightHostText, heightDisplayText, parseListenerHeight,
      "--listener-height", "H", "1.5m or 4.9ft above the ground (0 to 100 m)" },
} };
} // namespace

const std::array<ParameterRow, numParameters>& parameterRows() noexcept { return rows; }

const ParameterRow& parameterRow (Parameter p) noexcept { return rows[(size_t) p]; }

int choiceIndex (const ParameterRow& row, float normalised) noexcept
{
    const int last = row.numChoices - 1;
    const float index = std::floor (normalised * (float) last + 0.5f);
    return index >= (float) last ? last : index > 0.0f ? (int) index : 0;
}

int choiceIndex (Parameter p, float normalised) noexcept { return choiceIndex (parameterRow (p), normalised); }

float normalisedChoice (Parameter p, int index) noexcept { return (float) index / (float) (parameterRow (p).numChoices - 1); }

Design designFor (float normalised) noexcept { return (Design) choiceIndex (Parameter::design, normalised); }
Travel travelFor (float normalised) noexcept { return (Travel) choiceIndex (Parameter::travel, normalised); }
Ground groundFor (float normalised) noexcept { return (Ground) choiceIndex (Parameter::ground, normalised); }
Design chosenDesign (const ParameterValues& values) noexcept { return designFor (values[(size_t) Parameter::design]); }
Travel chosenTravel (const ParameterValues& values) noexcept { return travelFor (values[(size_t) Parameter::travel]); }
Ground chosenGround (const ParameterValues& values) noexcept { return groundFor (values[(size_t) Parameter::ground]); }

ParameterValues defaultValues() noexcept
{
    ParameterValues values {};
    for (size_t i = 0; i < rows.size(); ++i)
        values[i] = rows[i].defaultValue;
    return values;
}

double travelSecondsOf (const ParameterValues& v) noexcept
{
    auto value = [&v] (Parameter p) { return v[(size_t) p]; };
    return travelSeconds (value (Parameter::distance), value (Parameter::temperature), value (Parameter::humidity),
                          value (Parameter::altitude));
}

const ParameterRow* findParameterRow (const std::string& idOrName) noexcept
{
    for (const auto& row : rows)
        if (idOrName == row.id || idOrName == row.name)
            return &row;
    return nullptr;
}
} // namespace farsound
