/*
 * Places a pass-by's closest approach in an input's timeline. cueMarkersOf collects the cue points
 * and labels that JUCE's WAV reader stores as numbered metadata keys. placePassBy finds the cue
 * the job names and writes its time into the job's heardAtSeconds. closestPointOf derives the
 * heard and emitted times from that time, or from the input's middle, shifting them by the sound's
 * travel time over the closest distance. placePassBy must run before the other functions for a
 * cue's time to be used.
 */
#include "PassByPlacement.h"

#include "OutputMetadata.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <cmath>

namespace farsound::render
{
std::vector<CueMarker> cueMarkersOf (const juce::StringPairArray& metadata)
{
    std::vector<CueMarker> markers;
    const int cues = metadata.getValue ("NumCuePoints", "0").getIntValue();
    const int labels = metadata.getValue ("NumCueLabels", "0").getIntValue();
    for (int i = 0; i < cues; ++i)
    {
        // Key names are Cue<i>Identifier and Cue<i>Offset, matched to labels through
        // CueLabel<j>Identifier and CueLabel<j>Text.
        const auto prefix = "Cue" + juce::String (i);
        const auto identifier = metadata.getValue (prefix + "Identifier", {});
        CueMarker marker;
        marker.sample = metadata.getValue (prefix + "Offset", "0").getLargeIntValue();
        // A label belongs to a cue through an equal identifier; when several labels match, the
        // last one wins, and a cue with no identifier keeps an empty name.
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
    // Only the first word of the reader's format name is compared.
    const auto format = input.getFormatName().upToFirstOccurrenceOf (" ", false, false);
    if (format != "WAV")
        return "--pass-by at cue:" + name + " needs a WAV input with cue markers; " + job.inputName + " is " + format;
    const auto markers = cueMarkersOf (wavMetadata (input));
    if (markers.empty())
        return job.inputName + " has no cue markers (--pass-by at cue:" + name + ")";
    juce::StringArray listed;
    for (const auto& marker : markers)
    {
        // For example, a cue at sample 96000 in a 48000 Hz input is at 2.000 s.
        const auto seconds = (double) marker.sample / input.sampleRate;
        // The first marker with the name wins; the list of all markers is built only when no
        // marker matches.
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
    // Without travel time, the heard and emitted moments coincide.
    if (travelOf (job) == Travel::off)
        return 0.0;
    // withDefaults fills any air parameter the job leaves unset.
    const auto air = job.parameters.withDefaults();
    return travelSeconds (scales::normalisedDistanceForMetres (job.passBy->closestMetres), air[(size_t) Parameter::temperature],
                          air[(size_t) Parameter::humidity], air[(size_t) Parameter::altitude]);
}
} // namespace

std::optional<ClosestPoint> closestPointOf (const RenderJob& job, double sampleRate, std::optional<juce::int64> length)
{
    if (! job.passBy.has_value())
        return std::nullopt;
    const double travel = closestTravelSeconds (job);
    if (job.passBy->heardAtSeconds.has_value())
        return ClosestPoint { *job.passBy->heardAtSeconds, *job.passBy->heardAtSeconds - travel };
    if (! length.has_value())
        return std::nullopt;
    // The middle of the sample indices: 48001 samples at 48000 Hz give 0.5 s emitted there, heard
    // later by the travel time.
    const double middle = (double) juce::jmax ((juce::int64) 0, *length - 1) / 2.0 / sampleRate;
    return ClosestPoint { middle + travel, middle };
}

double closestEmittedSample (const RenderJob& job, double sampleRate, juce::int64 length)
{
    // closestPointOf always returns a point when heardAtSeconds is set, so the dereference holds;
    // job.passBy must be present.
    if (job.passBy->heardAtSeconds.has_value())
        return closestPointOf (job, sampleRate, length)->emittedSeconds * sampleRate;
    // With 9 samples, the middle is sample 4.0.
    return (double) juce::jmax ((juce::int64) 0, length - 1) / 2.0;
}

juce::String partialPassByWarning (const RenderJob& job, double sampleRate, juce::int64 length)
{
    const auto point = closestPointOf (job, sampleRate, length);
    // A middle placement always falls inside the input, so only a cue or a given time can warn.
    if (! point.has_value() || ! job.passBy->heardAtSeconds.has_value())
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
