#include "Rendering.h"

#include "ArgumentError.h"
#include "EngineStream.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace farsound::python
{
float sentDistance (const MotionPath& path, long long at)
{
    return (float) scales::normalisedDistanceForMetres (path.metresAt ((double) (at + automationInterval - 1)));
}

RenderPlan planRender (const Settings& settings, double sampleRate, long long length)
{
    RenderPlan plan;
    plan.values = valuesOf (settings);
    plan.path = motionOf (settings, plan.values, sampleRate, length);
    auto& distance = plan.values[(size_t) Parameter::distance];
    if (plan.path.moves())
        distance = sentDistance (plan.path, 0);
    if (chosenTravel (plan.values) == Travel::off)
        return plan;

    const auto valueOf = [&plan] (Parameter p) { return plan.values[(size_t) p]; };
    const double speed = speedOfSoundFromNormalised (valueOf (Parameter::temperature), valueOf (Parameter::humidity),
                                                     valueOf (Parameter::altitude));
    const double fastest = plan.path.fastestMetresPerSample() * sampleRate;
    if (! (fastest < 0.5 * speed))
    {
        char text[200];
        std::snprintf (text, sizeof text,
                       "the source moves at %.1f m/s; travel time follows sources up to half the speed of sound (%.1f m/s)", fastest,
                       0.5 * speed);
        throw ArgumentError (settings.passBy.has_value() ? "pass_by" : "path", text);
    }
    // The engine holds a distance beyond its range at the range's end.
    const double farthest = std::min (plan.path.largestMetres(), scales::metresForNormalisedDistance (1.0));
    plan.tail = (long long) std::ceil (farthest / speed * sampleRate);
    return plan;
}

void renderInPlace (const RenderPlan& plan, double sampleRate, std::vector<std::vector<float>>& channels)
{
    const int numChannels = (int) channels.size();
    EngineStream stream (sampleRate, numChannels, plan.values);
    auto values = plan.values;
    const bool moves = plan.path.moves();
    const long long total = channels.empty() ? 0 : (long long) channels[0].size();
    float* pointers[Engine::maxChannels] {};
    for (long long position = 0; position < total; position += EngineStream::hostBlock)
    {
        const int n = (int) std::min ((long long) EngineStream::hostBlock, total - position);
        for (int done = 0; done < n;)
        {
            const long long at = position + done;
            if (moves && at % automationInterval == 0)
            {
                values[(size_t) Parameter::distance] = sentDistance (plan.path, at);
                stream.setValues (values);
            }
            const int piece = moves ? (int) std::min ((long long) (n - done), automationInterval - at % automationInterval) : n;
            for (int c = 0; c < numChannels; ++c)
                pointers[c] = channels[(size_t) c].data() + at;
            stream.process (pointers, piece);
            done += piece;
        }
    }
}
} // namespace farsound::python
