#include "PassByPlacement.h"

#include "OutputMetadata.h"
#include "dsp/Engine.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <cmath>

namespace farsound::render
{
namespace
{
// How many samples later the plug-in reaches a distance moving along the path: each value sent
// (every 64 samples, the path's distance at the start of that stretch) starts a linear glide of
// the smoothing time from where the plug-in is, so it follows a steady motion, and the vertex of
// a pass-by, that glide's length behind (the step the glide makes each stretch closes 64 / length
// of the gap, a gap that settles at length / 64 stretches of motion). Were the distance sent for
// the end of each stretch, the lag would be 64 samples less.
double glideLagSamples (double sampleRate) { return std::floor (Engine::smoothingSeconds * sampleRate); }
} // namespace

std::vector<CueMarker> cueMarkersOf (const juce::StringPairArray& metadata)
{
    std::vector<CueMarker> markers;
    const int cues = metadata.getValue ("NumCuePoints", "0").getIntValue();
    const int labels = metadata.getValue ("NumCueLabels", "0").getIntValue();
    for (int i = 0; i < cues; ++i)
    {
        const auto prefix = "Cue" + juce::String (i);
        const auto identifier = metadata.getValue (prefix + "Identifier", {});
        CueMarker marker;
        marker.sample = metadata.getValue (prefix + "Offset", "0").getLargeIntValue();
        for (int j = 0; j < labels && identifier.isNotEmpty(); ++j)
            if (metadata.getValue ("CueLabel" + juce::String (j) + "Identifier", {}) == identifier)
                marker.name = metadata.getValue ("CueLabel" + juce::String (j) + "Text", {});
        markers.push_back (marker);
    }
    return markers;
}

juce::String placePassBy (RenderJob& job, const juce::AudioFormatReader& input)
{
    if (! job.passBy.has_value() || job.passBy->heardAtCue.isEmpty())
        return {};
    const auto& name = job.passBy->heardAtCue;
    const auto format = input.getFormatName().upToFirstOccurrenceOf (" ", false, false);
    if (format != "WAV")
        return "--pass-by at cue:" + name + " needs a WAV input with cue markers; " + job.inputName + " is " + format;
    const auto markers = cueMarkersOf (wavMetadata (input));
    if (markers.empty())
        return job.inputName + " has no cue markers (--pass-by at cue:" + name + ")";
    juce::StringArray listed;
    for (const auto& marker : markers)
    {
        const auto seconds = (double) marker.sample / input.sampleRate;
        if (marker.name == name)
        {
            job.passBy->heardAtSeconds = seconds;
            return {};
        }
        listed.add ((marker.name.isEmpty() ? juce::String ("(unnamed)") : "\"" + marker.name + "\"") + " at " + juce::String (seconds, 3)
                    + " s");
    }
    return job.inputName + " has no cue marker named \"" + name + "\"; its cue markers: " + listed.joinIntoString (", ");
}

namespace
{
// The travel time over the pass-by's closest distance in the job's air, or 0 without travel time.
double closestTravelSeconds (const RenderJob& job)
{
    if (travelOf (job) == Travel::off)
        return 0.0;
    const auto air = job.parameters.withDefaults();
    return travelSeconds (scales::normalisedDistanceForMetres (job.passBy->closestMetres), air[(size_t) Parameter::temperature],
                          air[(size_t) Parameter::humidity], air[(size_t) Parameter::altitude]);
}
} // namespace

std::optional<ClosestPoint> closestPointOf (const RenderJob& job)
{
    if (! job.passBy.has_value() || ! job.passBy->heardAtSeconds.has_value())
        return std::nullopt;
    return ClosestPoint { *job.passBy->heardAtSeconds, *job.passBy->heardAtSeconds - closestTravelSeconds (job) };
}

double closestEmittedSample (const RenderJob& job, double sampleRate, juce::int64 length)
{
    if (const auto point = closestPointOf (job))
        return point->emittedSeconds * sampleRate - glideLagSamples (sampleRate);
    return (double) juce::jmax ((juce::int64) 0, length - 1) / 2.0;
}

juce::String partialPassByWarning (const RenderJob& job, double sampleRate, juce::int64 length)
{
    const auto point = closestPointOf (job);
    if (! point.has_value())
        return {};
    const double end = (double) length / sampleRate;
    if (point->heardSeconds >= 0.0 && point->heardSeconds <= end)
        return {};
    return "the pass-by's closest point is heard at " + juce::String (point->heardSeconds, 3) + " s, "
           + (point->heardSeconds < 0.0 ? "before the start of " + job.inputName
                                        : "after the end of " + job.inputName + " (" + juce::String (end, 3) + " s)")
           + ": the output holds part of the pass-by";
}
} // namespace farsound::render
