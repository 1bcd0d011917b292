#include "editor/RealisedResponse.h"

#include "dsp/ExactlyEqual.h"
#include "dsp/GroundReflectionDesign.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <cmath>
#include <limits>

namespace farsound
{
bool GroundSetting::operator== (const GroundSetting& o) const noexcept
{
    return ground == o.ground && exactlyEqual (sourceHeightMetres, o.sourceHeightMetres)
           && exactlyEqual (listenerHeightMetres, o.listenerHeightMetres);
}

const std::array<float, RealisedResponse::points>& RealisedResponse::levelsDb (const DesignKey& key, const GroundSetting& ground)
{
    if (valid && key == designed && ground == designedGround)
        return levels;
    designed = key;
    designedGround = ground;
    valid = true;
    const auto& in = key.inputs;
    const double sampleRate = key.sampleRate;
    const Design design = key.design;

    const SectionList* sections = &classicDesign.sections;
    SectionList preciseSections;
    if (design == Design::precise)
    {
        if (! exactlyEqual (preciseDesigner.sampleRate(), sampleRate))
            preciseDesigner.prepare (sampleRate);
        preciseDesigner.designConverged (in, preciseSections);
        sections = &preciseSections;
    }
    else
    {
        designClassicCascade (in, sampleRate, classicDesign, nullptr, classicAir);
    }

    for (int i = 0; i < points; ++i)
    {
        const double hz = 20.0 * std::pow (1000.0, (double) i / (points - 1));
        if (hz >= 0.5 * sampleRate)
        {
            levels[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        levels[(size_t) i] = (float) cascadeResponseDb (*sections, hz, sampleRate);
    }
    if (ground.ground != Ground::off)
        addGround (key, ground);
    return levels;
}

void RealisedResponse::addGround (const DesignKey& key, const GroundSetting& ground)
{
    if (! exactlyEqual (groundBasis.sampleRate(), key.sampleRate))
        groundBasis.prepare (key.sampleRate);
    const auto& in = key.inputs;
    const auto air = airTermsFromNormalised (in.temperature, in.humidity, in.altitude);
    const auto inputs = groundReflectionInputs (ground.ground, scales::metresForNormalisedDistance (in.distance), ground.sourceHeightMetres,
                                                ground.listenerHeightMetres,
                                                speedOfSoundFromNormalised (in.temperature, in.humidity, in.altitude), &air);
    GroundReflectionCoefficients coefficients;
    designGroundReflection (groundBasis, inputs, coefficients);
    const double delay = reflectionDelaySeconds (inputs) * key.sampleRate;
    for (int i = 0; i < points; ++i)
        if (! std::isnan (levels[(size_t) i]))
        {
            const double hz = 20.0 * std::pow (1000.0, (double) i / (points - 1));
            levels[(size_t) i] += (float) groundExcessDb (groundBasis, coefficients, delay, hz);
        }
}
} // namespace farsound
