/*
 * Turns the text typed for the renderer's parameters into the plug-in's normalised values.
 * splitNumber cuts the text into a leading number and a lower-cased unit word. Each parser accepts
 * its own units and converts to the unit of its scale (metres, Fahrenheit, percent or dB). It then
 * checks the range and maps the value through the matching scales function. ok clamps that result
 * to 0..1, and fail returns the error text with no value.
 */
#include "ParameterUnits.h"

#include "dsp/ParameterScales.h"

#include <cmath>

namespace farsound::units
{
namespace
{
constexpr double metresPerFoot = 0.3048;
// The top of the distance range in metres, derived from the scale's maximum in feet; parseDistance
// checks against it.
constexpr double maxMetres = (double) scales::maxDistanceFeet * metresPerFoot;

// A plain decimal number followed by an optional unit word; nothing else.
bool splitNumber (const juce::String& text, double& number, juce::String& unit)
{
    const auto t = text.trim();
    int end = 0;
    // Only digits, points and signs belong to the number, so "1e3m" splits into 1 and the unit
    // "e3m", which no parser accepts.
    while (end < t.length() && (juce::CharacterFunctions::isDigit (t[end]) || t[end] == '.' || t[end] == '-' || t[end] == '+'))
        ++end;
    const auto digits = t.substring (0, end);
    // Rejects a run holding no digit at all, such as "-" or ".", which getDoubleValue would
    // otherwise read as 0.
    if (digits.isEmpty() || ! digits.containsAnyOf ("0123456789"))
        return false;
    // A sign is allowed only as the first character, and only one point is allowed: "+5" passes,
    // while "3-2" and "1.2.3" fail.
    if (digits.lastIndexOfAnyOf ("+-") > 0 || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.'))
        return false;
    number = digits.getDoubleValue();
    unit = t.substring (end).trim().toLowerCase();
    // A very long run of digits can read as infinity; it is refused here rather than clamped
    // later.
    return std::isfinite (number);
}

Parsed fail (const juce::String& error) { return { std::nullopt, error }; }
// The scales' results are clamped and narrowed to float, so a valid parse always yields a value in
// 0..1.
Parsed ok (double value) { return { (float) juce::jlimit (0.0, 1.0, value), {} }; }

Parsed parsePercent (const juce::String& text, const char* what)
{
    double n = 0.0;
    juce::String unit;
    if (! splitNumber (text, n, unit) || ! (unit.isEmpty() || unit == "%"))
        return fail (juce::String (what) + " must be a percentage, e.g. 70 or 70%");
    if (n < 0.0 || n > 100.0)
        return fail (juce::String (what) + " must be between 0 and 100 %");
    return ok (n / 100.0);
}
} // namespace

Parsed parseDistance (const juce::String& text)
{
    double n = 0.0;
    juce::String unit;
    if (! splitNumber (text, n, unit))
        return fail ("distance must be a number with a unit: m, km, ft or mi (e.g. 300m)");

    double metres;
    if (unit == "m")
        metres = n;
    else if (unit == "km")
        metres = n * 1000.0;
    else if (unit == "ft")
        metres = n * metresPerFoot;
    else if (unit == "mi")
        metres = n * 5280.0 * metresPerFoot;
    else
        return fail ("unknown distance unit '" + unit + "': use m, km, ft or mi (e.g. 300m)");

    // The relative 1e-9 margin lets a maximum given in another unit pass when it lands a rounding
    // step above maxMetres, for example 20mi converted through feet.
    if (metres < 0.0 || metres > maxMetres * (1.0 + 1e-9))
        return fail ("distance must be between 0 and 20 mi (32.19 km)");
    return ok (scales::normalisedDistanceForMetres (metres));
}

Parsed parseTemperature (const juce::String& text)
{
    double n = 0.0;
    juce::String unit;
    if (! splitNumber (text, n, unit))
        return fail ("temperature must be a number with a unit: C or F (e.g. 20C)");

    double fahrenheit;
    if (unit == "f")
        fahrenheit = n;
    else if (unit == "c")
        fahrenheit = n * 9.0 / 5.0 + 32.0;
    else
        return fail ("unknown temperature unit '" + unit + "': use C or F (e.g. 20C)");

    // The bounds are -30 C and 50 C in Fahrenheit, and the margin absorbs rounding from the
    // Celsius conversion.
    if (fahrenheit < -22.0 - 1e-9 || fahrenheit > 122.0 + 1e-9)
        return fail ("temperature must be between -22 and 122 F (-30 and 50 C)");
    return ok (scales::normalisedTemperatureForFahrenheit (fahrenheit));
}

Parsed parseHumidity (const juce::String& text) { return parsePercent (text, "humidity"); }
Parsed parseDryWet (const juce::String& text) { return parsePercent (text, "dry/wet"); }

Parsed parseDistanceAtt (const juce::String& text)
{
    double n = 0.0;
    juce::String unit;
    // The unit is already lower-cased, so "6dB", "6 DB" and "6" are all accepted.
    if (! splitNumber (text, n, unit) || ! (unit.isEmpty() || unit == "db"))
        return fail ("distance attenuation must be a number of dB per doubling, e.g. 6");
    if (n < 0.0 || n > 18.0)
        return fail ("distance attenuation must be between 0 and 18 dB");
    return ok (scales::normalisedDistanceAttForDb (n));
}

Parsed parseGain (const juce::String& text)
{
    // "-inf" is checked before splitNumber, which would read its "-" as a number with no digits
    // and fail; it maps to the bottom of the scale.
    if (text.trim().equalsIgnoreCase ("-inf"))
        return ok (0.0);

    double n = 0.0;
    juce::String unit;
    if (! splitNumber (text, n, unit) || ! (unit.isEmpty() || unit == "db"))
        return fail ("gain must be a number of dB (e.g. -3) or -inf");
    // Only an upper bound applies: any finite negative dB goes on to the gain scale.
    if (n > 20.0)
        return fail ("gain must be at most +20 dB (or -inf)");
    return ok (scales::normalisedGainForDb (n));
}
} // namespace farsound::units
