#pragma once

// Atmospheric absorption of sound (ISO 9613-1, pure-tone coefficient with the air's pressure
// as a ratio to the reference 101.325 kPa), band-averaged over a narrow Gaussian band and
// blended with the dry signal.
// Pure functions: no state, no allocation, safe on any thread.

namespace farsound
{

// The band the target averages over: 61 points from -3 to +3 standard deviations of 75 Hz in
// steps of 0.1, Gaussian-weighted, each point's attenuation limited to 140 dB.
constexpr int bandPoints = 61;
constexpr double bandSigmaHz = 75.0;
constexpr float bandPointLimitDb = 140.0f;
double bandWeight (int point) noexcept; // exp(-s^2 / 2) at s = (point - 30) / 10
double bandOffset (int point) noexcept; // s, as the band average computes it

// Frequency-independent terms of the absorption coefficient for one temperature, humidity and
// pressure.
struct AirTerms
{
    double h;   // molar concentration of water vapour, %
    double frO; // relaxation frequency of oxygen, Hz
    double frN; // relaxation frequency of nitrogen, Hz
    double cCl; // classical absorption term
    double cO;  // oxygen numerator
    double cN;  // nitrogen numerator
    double cT;  // temperature factor
};

// Air state derived from the normalised temperature and humidity values (each clamped to 0..1).
struct AirConditions
{
    double kelvin;
    double relativeHumidityPercent;
};

AirConditions airConditionsFromNormalised (float temperature, float humidity) noexcept;
// pressureRatio is the ambient over the reference pressure: at 1 every term is what it is
// without it, bit for bit.
AirTerms computeAirTerms (double kelvin, double relativeHumidityPercent, double pressureRatio = 1.0) noexcept;
AirTerms airTermsFromNormalised (float temperature, float humidity, float altitude = 0.0f) noexcept;

// Pure-tone absorption coefficient in dB per metre at frequencyHz.
double airAbsorptionDbPerMetre (double frequencyHz, const AirTerms& terms) noexcept;

// Attenuation in dB (>= 0) of the air path at frequencyHz for the four normalised parameter
// values: band-averaged, limited to capDb, then blended with the dry signal by dryWet.
// saturated reports whether the band value reached designCapDb.
double targetAttenuationDb (double frequencyHz, float distance, float temperature, float humidity, float dryWet, double capDb,
                            bool& saturated) noexcept;

// The same with the air terms already computed (the response graph evaluates many
// frequencies for one temperature and humidity).
double targetAttenuationDb (double frequencyHz, float distance, const AirTerms& terms, float dryWet, double capDb,
                            bool& saturated) noexcept;

} // namespace farsound
