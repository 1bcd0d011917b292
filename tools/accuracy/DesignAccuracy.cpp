/*
 * Compares a designed filter cascade with the absorption model's target curve, and supplies the
 * settings to compare at. designSections builds a cascade with either design; measure turns a
 * Setting into normalised inputs, then samples the target and the cascade's exact response at 200
 * log-spaced frequencies; Report::withinLimits judges the result. spreadSettings lists fixed
 * corner settings first and then deterministic pseudo-random ones.
 */
#include "DesignAccuracy.h"

#include "dsp/AbsorptionModel.h"
#include "dsp/ClassicDesign.h"
#include "dsp/ParameterScales.h"
#include "dsp/PreciseDesign.h"

#include <algorithm>
#include <cmath>

namespace farsound::accuracy
{
namespace
{
// Sorts a target cut into the bands of Report::worstDb: below 20 dB is 0, 20 up to 40 dB is 1,
// anything deeper is 2 (for example, 25 dB gives 1).
int depthBand (double targetDb) { return targetDb < 20.0 ? 0 : (targetDb < 40.0 ? 1 : 2); }
} // namespace

DesignInputs Setting::inputs() const noexcept
{
    // The temperature scale takes Fahrenheit, so Celsius is converted first (20 C gives 68 F); the
    // humidity percentage becomes 0..1.
    return { (float) scales::normalisedDistanceForMetres (metres),
             (float) scales::normalisedTemperatureForFahrenheit (celsius * 1.8 + 32.0), (float) (humidityPercent / 100.0), (float) dryWet,
             (float) scales::normalisedAltitudeForMetres (altitudeMetres) };
}

bool Report::withinLimits (double metres) const noexcept
{
    // Beyond 3 km the three error limits double (at 5000 m they are 1, 2 and 6 dB); the deep-cut
    // and boost limits stay fixed.
    const double scale = metres > 3000.0 ? 2.0 : 1.0;
    return worstDb[0] <= 0.5 * scale && worstDb[1] <= 1.0 * scale && worstDb[2] <= 3.0 * scale && leastDeepCutDb >= 54.0
           && largestBoostDb <= 0.1;
}

SectionList designSections (Design design, const DesignInputs& inputs, double sampleRate)
{
    if (design == Design::classic)
    {
        ClassicDesign d;
        designClassicCascade (inputs, sampleRate, d, nullptr);
        return d.sections;
    }
    // The precise designer must be prepared with the sample rate before it designs.
    PreciseDesigner designer;
    designer.prepare (sampleRate);
    SectionList list;
    designer.designConverged (inputs, list);
    return list;
}

Report measure (const SectionList& sections, const Setting& setting)
{
    const auto in = setting.inputs();
    const auto terms = airTermsFromNormalised (in.temperature, in.humidity, in.altitude);
    const double rate = setting.sampleRate;
    // Keeps the points below Nyquist at low rates: at 8000 Hz the top is 3600 Hz.
    const double top = std::min (20000.0, 0.45 * rate);
    constexpr int points = 200;

    Report r;
    double squares = 0.0;
    int counted = 0;
    for (int n = 0; n < points; ++n)
    {
        // n = 0 gives 20 Hz and n = 199 gives top, with equal ratios between neighbours.
        const double hz = 20.0 * std::pow (top / 20.0, n / (points - 1.0));
        bool saturated = false;
        const double target = targetAttenuationDb (hz, in.distance, terms, in.dryWet, farsound::designCapDb, saturated);
        const double realised = -cascadeResponseDb (sections, hz, rate);
        // Points cut by 60 dB or more are kept out of the error bands and the RMS; they only need
        // to be cut deeply enough.
        if (target >= 60.0)
        {
            r.leastDeepCutDb = std::min (r.leastDeepCutDb, realised);
            continue;
        }
        const double error = std::abs (realised - target);
        const int band = depthBand (target);
        if (error > r.worstDb[band])
        {
            r.worstDb[band] = error;
            r.worstHz[band] = hz;
        }
        squares += error * error;
        ++counted;
    }
    // With no point below 60 dB, the RMS is 0 rather than a division by zero.
    r.rmsDb = counted > 0 ? std::sqrt (squares / counted) : 0.0;

    // Looks for boosts at 2001 linear and 2001 logarithmic points; both end at Nyquist, and the
    // logarithmic ones start at 2 Hz (at 48 kHz, 2 Hz to 24 kHz).
    for (int n = 0; n <= 2000; ++n)
    {
        const double linear = 0.5 * rate * n / 2000.0;
        const double logarithmic = 2.0 * std::pow (0.25 * rate, n / 2000.0);
        r.largestBoostDb = std::max (
            { r.largestBoostDb, cascadeResponseDb (sections, linear, rate), cascadeResponseDb (sections, logarithmic, rate) });
    }
    return r;
}

std::vector<Setting> spreadSettings (int count)
{
    // These corners come first, so the first ten settings are the same for every count; a count
    // below ten still returns all ten.
    std::vector<Setting> settings {
        { 300.0, 20.0, 70.0, 1.0, 48000.0 }, // the defaults
        { 1000.0, -30.0, 10.0, 1.0, 96000.0 },         { 32000.0, 40.0, 10.0, 1.0, 44100.0 },       { 1500.0, 20.0, 50.0, 1.0, 8000.0 },
        { 2000.0, 20.0, 50.0, 1.0, 22050.0 },          { 5.0, 50.0, 100.0, 1.0, 192000.0 },         { 32000.0, -30.0, 0.0, 1.0, 8000.0 },
        { 10000.0, 50.0, 100.0, 0.4, 192000.0 },       { 1000.0, 0.0, 10.0, 1.0, 48000.0, 5000.0 }, // cold dry air high up
        { 32000.0, -30.0, 0.0, 1.0, 44100.0, 9000.0 },
    };

    // A fixed pseudo-random spread over the rest of the range.
    const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    // A linear congruential generator; its top 24 bits divided by 2^24 give a value in [0, 1).
    unsigned state = 12345u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    // Every other setting of the spread lies at an altitude of its own (from a generator of its
    // own, so the other values are the same as at sea level).
    unsigned altitudeState = 777u;
    auto nextAltitude = [&altitudeState] {
        altitudeState = altitudeState * 1664525u + 1013904223u;
        return (altitudeState >> 8) / 16777216.0;
    };
    while ((int) settings.size() < count)
    {
        // Distance is log-uniform, so 5 m to 32 km is spread evenly in ratio.
        const double metres = 5.0 * std::pow (32000.0 / 5.0, next());
        const double celsius = -30.0 + 80.0 * next();
        const double humidity = 100.0 * next();
        // About 70 % of settings are fully wet; only the others draw a second value, for 0.4..1.
        const double dryWet = next() < 0.7 ? 1.0 : 0.4 + 0.6 * next();
        // The modulo keeps the index within the eleven rates.
        const double rate = rates[(size_t) (next() * 11.0) % 11];
        // The size before the push decides, so settings at even indices get an altitude up to 9
        // km.
        const double altitude = settings.size() % 2 == 0 ? 9000.0 * nextAltitude() : 0.0;
        settings.push_back ({ metres, celsius, humidity, dryWet, rate, altitude });
    }
    return settings;
}
} // namespace farsound::accuracy
