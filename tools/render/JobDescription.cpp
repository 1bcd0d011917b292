#include "JobDescription.h"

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
float valueOf (const RenderJob& job, Parameter p) { return job.parameters[p].value_or (parameterRow (p).defaultValue); }

juce::String inBothUnits (Parameter p, float value)
{
    const auto& row = parameterRow (p);
    const auto metric = row.displayText (value, Units::metric), imperial = row.displayText (value, Units::imperial);
    return metric == imperial ? juce::String (metric) : juce::String (metric) + " / " + juce::String (imperial);
}

juce::String decimals (double value, int places) { return juce::String (value, places); }

// The distances the source passes through, normalised: the path's points, or the one distance.
std::vector<float> pathOf (const RenderJob& job)
{
    return job.path.empty() ? std::vector<float> { valueOf (job, Parameter::distance) } : job.path;
}

// The speeds of a path's segments in m/s of emission time: its points spread evenly over the
// input, as the renderer moves the source.
std::vector<double> segmentSpeeds (const std::vector<float>& path, juce::int64 length, double sampleRate)
{
    std::vector<double> speeds;
    const double segmentSeconds = (double) juce::jmax ((juce::int64) 1, length - 1) / (double) (path.size() - 1) / sampleRate;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        speeds.push_back ((scales::metresForNormalisedDistance (path[i + 1]) - scales::metresForNormalisedDistance (path[i]))
                          / segmentSeconds);
    return speeds;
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
        line ("input", juce::String ("standard input, a WAV stream, ")
                           + (job.path.size() > 1 || options.travelTime ? "stored in a temporary file first (the render needs its length)"
                                                                          : "read as it arrives"));
    line ("output", outputText (job, options));

    const auto path = pathOf (job);
    if (path.size() == 1)
        line ("distance", inBothUnits (Parameter::distance, path.front()));
    else
    {
        juce::StringArray metric, imperial;
        for (float point : path)
        {
            metric.add (parameterRow (Parameter::distance).displayText (point, Units::metric));
            imperial.add (parameterRow (Parameter::distance).displayText (point, Units::imperial));
        }
        line ("path", metric.joinIntoString (", ") + " / " + imperial.joinIntoString (", ") + " (evenly over the input)");
    }
    for (const auto p : { Parameter::temperature, Parameter::humidity, Parameter::dryWet })
        line (juce::String (parameterRow (p).name).toLowerCase(), inBothUnits (p, valueOf (job, p)));

    // The level drop at the nearest and the farthest distance.
    const auto [nearest, farthest] = std::minmax_element (path.begin(), path.end());
    const float slope = valueOf (job, Parameter::distanceAtt);
    auto dropAt = [slope] (float distance) {
        return std::log2 (std::max (scales::distanceMetresForLevelDrop (distance), 1.0)) * (double) scales::distanceAttDb (slope);
    };
    auto distanceText = [] (float distance) { return juce::String (parameterRow (Parameter::distance).displayText (distance, Units::metric)); };
    auto drop = inBothUnits (Parameter::distanceAtt, slope) + " per doubling of distance: " + decimals (dropAt (*nearest), 1) + " dB";
    if (path.size() > 1)
        drop << " at " << distanceText (*nearest) << " to " << decimals (dropAt (*farthest), 1) << " dB at " << distanceText (*farthest);
    line ("level drop", drop);
    for (const auto p : { Parameter::gain, Parameter::design, Parameter::altitude })
        line (juce::String (parameterRow (p).name).toLowerCase(), inBothUnits (p, valueOf (job, p)));

    const float temperature = valueOf (job, Parameter::temperature), humidity = valueOf (job, Parameter::humidity);
    const float altitude = valueOf (job, Parameter::altitude);
    const auto terms = airTermsFromNormalised (temperature, humidity, altitude);
    if (path.size() == 1)
        line ("air at 1/4/10 kHz", attenuationText (job, path.front(), terms));
    else
    {
        line ("air at 1/4/10 kHz", attenuationText (job, *nearest, terms) + " at " + distanceText (*nearest));
        line ("", attenuationText (job, *farthest, terms) + " at " + distanceText (*farthest));
    }

    if (options.travelTime)
    {
        const double c = speedOfSoundFromNormalised (temperature, humidity, altitude);
        line ("speed of sound", decimals (c, 2) + " m/s / " + decimals (c / (double) scales::metresPerFoot, 1) + " ft/s");
        const double first = scales::metresForNormalisedDistance (*nearest) / c, last = scales::metresForNormalisedDistance (*farthest) / c;
        line ("delay", path.size() == 1 ? decimals (first, 3) + " s" : decimals (first, 3) + " to " + decimals (last, 3) + " s");
        if (path.size() == 1)
            line ("doppler", "none (the source stays)");
        else if (input == nullptr || ! input->length.has_value())
            line ("doppler", "follows the input's length, known when it has been read");
        else
        {
            double lowest = 1.0, highest = 1.0, fastest = 0.0;
            const auto speeds = segmentSpeeds (path, *input->length, input->sampleRate);
            for (size_t i = 0; i < speeds.size(); ++i)
            {
                const double factor = c / (c + speeds[i]);
                lowest = i == 0 ? factor : std::min (lowest, factor);
                highest = i == 0 ? factor : std::max (highest, factor);
                fastest = std::max (fastest, std::abs (speeds[i]));
            }
            line ("doppler", "x" + decimals (lowest, 4) + " to x" + decimals (highest, 4) + " of the pitch (c / (c + v)), at up to "
                                 + decimals (fastest, 1) + " m/s");
            if (fastest >= 0.5 * c)
                line ("", "faster than half the speed of sound: --travel-time refuses it");
        }
    }
    return text;
}
} // namespace farsound::render
