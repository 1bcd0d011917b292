#include "editor/RealisedResponse.h"

#include "dsp/ExactlyEqual.h"

#include <cmath>
#include <complex>
#include <limits>

namespace farsound
{
const std::array<float, RealisedResponse::points>& RealisedResponse::levelsDb (const DesignInputs& in, double sampleRate, bool precise)
{
    const bool same = key.valid && key.precise == precise && exactlyEqual (key.sampleRate, sampleRate)
                   && exactlyEqual (key.inputs.distance, in.distance) && exactlyEqual (key.inputs.temperature, in.temperature)
                   && exactlyEqual (key.inputs.humidity, in.humidity) && exactlyEqual (key.inputs.dryWet, in.dryWet);
    if (same)
        return levels;
    key = { in, sampleRate, precise, true };

    const SectionList* sections = &classicDesign.sections;
    SectionList preciseSections;
    if (precise)
    {
        if (! exactlyEqual (preciseDesigner.sampleRate(), sampleRate))
            preciseDesigner.prepare (sampleRate);
        preciseDesigner.designConverged (in, preciseSections);
        sections = &preciseSections;
    }
    else
    {
        designAbsorptionCascade (in, sampleRate, classicDesign, nullptr);
    }

    for (int i = 0; i < points; ++i)
    {
        const double hz = 20.0 * std::pow (1000.0, (double) i / (points - 1));
        if (hz >= 0.5 * sampleRate)
        {
            levels[(size_t) i] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        const std::complex<double> z1 = std::polar (1.0, -2.0 * 3.14159265358979323846 * hz / sampleRate);
        std::complex<double> h = 1.0;
        for (int k = 0; k < sections->count; ++k)
        {
            const auto& s = sections->sections[(size_t) k];
            h *= (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (1.0 + s.a1 * z1 + s.a2 * z1 * z1);
        }
        levels[(size_t) i] = (float) (20.0 * std::log10 (std::abs (h) + 1.0e-12));
    }
    return levels;
}
} // namespace farsound
