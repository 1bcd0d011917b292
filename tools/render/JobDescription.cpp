#include "JobDescription.h"

#include "PassByPlacement.h"
#include "dsp/AbsorptionModel.h"
#include "dsp/Cascade.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace farsound::render
{
namespace
{
float valueOf (const RenderJob& job, Parameter p) { return job.parameters.withDefaults()[(size_t) p]; }

juce::String inBothUnits (Parameter p, float value)
{
    const auto& row = parameterRow (p);
    const auto metric = row.displayText (value, Units::metric), imperial = row.displayText (value, Units::imperial);
    return metric == imperial ? juce::String (metric) : juce::String (metric) + " / " + juce::String (imperial);
}

juce::String decimals (double value, int places) { return juce::String (value, places); }

// The source's motion over the input, sampled: the nearest and farthest distance (normalised)
// and the fastest speeds towards and away from the listener (m/s, negative approaching).
struct Motion
{
    float nearest, farthest;
    double approaching = 0.0, receding = 0.0;
    bool speedsKnown = false;
};

Motion motionOf (const RenderJob& job, const InputFacts* input)
{
    const float distance = valueOf (job, Parameter::distance);
    const bool lengthKnown = input != nullptr && input->length.has_value();
    const double rate = input != nullptr ? input->sampleRate : 48000.0;
    if (job.passBy.has_value() && ! lengthKnown)
    {
        const auto closest = (float) scales::normalisedDistanceForMetres (job.passBy->closestMetres);
        return { closest, closest };
    }
    if (job.path.empty() && ! job.passBy.has_value())
        return { distance, distance, 0.0, 0.0, true };
    if (! job.passBy.has_value() && (job.pathSeconds.empty() && ! lengthKnown))
    {
        const auto [nearest, farthest] = std::minmax_element (job.path.begin(), job.path.end());
        return { *nearest, *farthest };
    }

    // Over the input, or to the last timed point; 4096 steps find every segment's speed.
    const juce::int64 length = lengthKnown ? *input->length : (juce::int64) std::ceil (job.pathSeconds.back() * rate) + 1;
    const auto path = sourcePathOf (job, distance, rate, length);
    constexpr int steps = 4096;
    const double step = (double) juce::jmax ((juce::int64) 1, length - 1) / steps;
    Motion m { 1.0f, 0.0f, 0.0, 0.0, true };
    double previous = path.metresAt (0.0);
    for (int k = 0; k <= steps; ++k)
    {
        const double metres = path.metresAt (k * step);
        const auto value = (float) scales::normalisedDistanceForMetres (metres);
        m.nearest = std::min (m.nearest, value);
        m.farthest = std::max (m.farthest, value);
        if (k > 0)
        {
            const double speed = (metres - previous) / (step / rate);
            m.approaching = std::min (m.approaching, speed);
            m.receding = std::max (m.receding, speed);
        }
        previous = metres;
    }
    return m;
}

// The path as the command line gave it, in both unit systems.
juce::String pathText (const RenderJob& job)
{
    if (job.passBy.has_value())
    {
        const auto& p = *job.passBy;
        const auto when = p.heardAtCue.isNotEmpty()      ? ", heard at cue \"" + p.heardAtCue + "\""
                          : p.heardAtSeconds.has_value() ? ", heard at " + decimals (*p.heardAtSeconds, 3) + " s"
                                                         : juce::String (" at the middle of the input");
        return "passing at " + decimals (p.metresPerSecond, 1) + " m/s (" + decimals (p.metresPerSecond * 3.6, 1) + " km/h), "
               + inBothUnits (Parameter::distance, (float) scales::normalisedDistanceForMetres (p.closestMetres)) + " away" + when;
    }
    juce::StringArray metric, imperial;
    for (size_t i = 0; i < job.path.size(); ++i)
    {
        const auto at = job.pathSeconds.empty() ? juce::String() : decimals (job.pathSeconds[i], 3) + " s: ";
        metric.add (at + parameterRow (Parameter::distance).displayText (job.path[i], Units::metric));
        imperial.add (at + parameterRow (Parameter::distance).displayText (job.path[i], Units::imperial));
    }
    return metric.joinIntoString (", ") + " / " + imperial.joinIntoString (", ")
           + (job.pathSeconds.empty() ? " (evenly over the input)" : juce::String());
}

juce::String outputText (const RenderJob& job, const RenderOptions& options)
{
    const int bits = options.bits != 0 ? options.bits : defaultBits (job.format);
    const auto depth = bits == 32 ? juce::String ("32-bit float") : juce::String (bits) + "-bit";
    return depth + " " + job.format.toUpperCase() + (job.output == juce::File() ? " stream" : "");
}

juce::String inputText (const InputFacts& input)
{
    const auto length = input.length.has_value() ? decimals ((double) *input.length / input.sampleRate, 2) + " s"
                                                 : juce::String ("length known at its end");
    return length + ", " + decimals (input.sampleRate, 0) + " Hz, " + (input.channels == 1 ? "mono" : "stereo") + ", " + input.format;
}

// The air path's attenuation at 1, 4 and 10 kHz at one distance.
juce::String attenuationText (const RenderJob& job, float distance, const AirTerms& terms)
{
    juce::StringArray figures;
    for (const double hz : { 1000.0, 4000.0, 10000.0 })
    {
        bool saturated = false;
        const double db = targetAttenuationDb (hz, distance, terms, valueOf (job, Parameter::dryWet), designCapDb, saturated);
        figures.add (decimals (db, 2) + (saturated ? " (capped)" : ""));
    }
    return figures.joinIntoString (" / ") + " dB";
}
} // namespace

InputFacts factsOf (const juce::AudioFormatReader& reader, bool lengthKnown)
{
    InputFacts facts;
    facts.sampleRate = reader.sampleRate;
    facts.channels = (int) reader.numChannels;
    if (lengthKnown)
        facts.length = reader.lengthInSamples;
    facts.format = juce::String (reader.bitsPerSample) + "-bit " + (reader.usesFloatingPointData ? "float " : "")
                   + reader.getFormatName().upToFirstOccurrenceOf (" ", false, false);
    return facts;
}

juce::String describeJob (const RenderJob& job, const RenderOptions& options, const InputFacts* input)
{
    juce::String text;
    auto line = [&text] (const juce::String& name, const juce::String& value) {
        text << "  " << (name.isEmpty() ? name : name + ":").paddedRight (' ', 20) << value << "\n";
    };
    text << job.inputName << " -> " << job.outputName << "\n";
    if (input != nullptr)
        line ("input", inputText (*input));
    else
        line ("input",
              juce::String ("standard input, a WAV stream, ")
                  + (needsInputLength (job) ? "stored in a temporary file first (the render needs its length)" : "read as it arrives"));
    line ("output", outputText (job, options));

    const auto motion = motionOf (job, input);
    const bool moves = job.passBy.has_value() || job.path.size() > 1;
    if (moves)
        line ("path", pathText (job));
    if (const auto closest = closestPointOf (job, input != nullptr ? input->sampleRate : 48000.0,
                                             input != nullptr ? input->length : std::nullopt))
        line ("closest point",
              "heard at " + decimals (closest->heardSeconds, 3) + " s ("
                  + inBothUnits (Parameter::distance, (float) scales::normalisedDistanceForMetres (job.passBy->closestMetres))
                  + ", emitted at " + decimals (closest->emittedSeconds, 3) + " s)");
    if (! moves)
        line ("distance", inBothUnits (Parameter::distance, motion.nearest));
    for (const auto p : { Parameter::temperature, Parameter::humidity, Parameter::dryWet })
        line (juce::String (parameterRow (p).name).toLowerCase(), inBothUnits (p, valueOf (job, p)));

    // The level drop at the nearest and the farthest distance.
    const float nearest = motion.nearest, farthest = motion.farthest;
    const float perDoublingDb = scales::distanceAttDb (levelDropInputsOf (job.parameters.withDefaults()).perDoubling);
    auto dropAt = [perDoublingDb] (float distance) {
        return std::log2 (std::max (scales::distanceMetresForLevelDrop (distance), 1.0)) * (double) perDoublingDb;
    };
    auto distanceText = [] (float distance) {
        return juce::String (parameterRow (Parameter::distance).displayText (distance, Units::metric));
    };
    auto drop = juce::String (oneDecimal (perDoublingDb, " dB")) + " per doubling of distance: " + decimals (dropAt (nearest), 1) + " dB";
    if (moves)
        drop << " at " << distanceText (nearest) << " to " << decimals (dropAt (farthest), 1) << " dB at " << distanceText (farthest);
    line ("level drop", drop);
    for (const auto p :
         { Parameter::gain, Parameter::design, Parameter::altitude, Parameter::ground, Parameter::sourceHeight, Parameter::listenerHeight })
        line (juce::String (parameterRow (p).name).toLowerCase(), inBothUnits (p, valueOf (job, p)));

    const float temperature = valueOf (job, Parameter::temperature), humidity = valueOf (job, Parameter::humidity);
    const float altitude = valueOf (job, Parameter::altitude);
    const auto terms = airTermsFromNormalised (temperature, humidity, altitude);
    if (! moves)
        line ("air at 1/4/10 kHz", attenuationText (job, motion.nearest, terms));
    else
    {
        line ("air at 1/4/10 kHz", attenuationText (job, nearest, terms) + " at " + distanceText (nearest));
        line ("", attenuationText (job, farthest, terms) + " at " + distanceText (farthest));
    }

    const auto travel = travelOf (job);
    if (travel != Travel::off)
    {
        line ("travel time", juce::String (travelChoices[(size_t) travel]).toLowerCase());
        const double c = speedOfSoundFromNormalised (temperature, humidity, altitude);
        line ("speed of sound", decimals (c, 2) + " m/s / " + decimals (c / (double) scales::metresPerFoot, 1) + " ft/s");
        const double first = scales::metresForNormalisedDistance (nearest) / c, last = scales::metresForNormalisedDistance (farthest) / c;
        line ("delay", ! moves ? decimals (first, 3) + " s" : decimals (first, 3) + " to " + decimals (last, 3) + " s");
        if (! moves)
            line ("doppler", "none (the source stays)");
        else if (travel == Travel::delay)
            line ("doppler", "none (the delay follows the distance in crossfades)");
        else if (! motion.speedsKnown)
            line ("doppler", "follows the input's length, known when it has been read");
        else
        {
            line ("doppler", "x" + decimals (c / (c + motion.receding), 4) + " to x" + decimals (c / (c + motion.approaching), 4)
                                 + " of the pitch (c / (c + v)), at up to " + decimals (std::max (-motion.approaching, motion.receding), 1)
                                 + " m/s");
        }
    }
    return text;
}
} // namespace farsound::render
