#include "editor/RealisedResponse.h"

#include "dsp/ExactlyEqual.h"

#include <cmath>
#include <limits>

namespace farsound
{
const std::array<float, RealisedResponse::points>& RealisedResponse::levelsDb (const DesignKey& key)
{
    if (valid && key == designed)
        return levels;
    designed = key;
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
    return levels;
}
} // namespace farsound
