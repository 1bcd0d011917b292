#include "RenderPlan.h"

#include "PassByPlacement.h"
#include "dsp/ParameterScales.h"
#include "motion/LadderNames.h"

#include <cmath>
#include <filesystem>

namespace farsound::render
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ec1, ec2;
    const auto ca = std::filesystem::weakly_canonical (a.getFullPathName().toStdString(), ec1);
    const auto cb = std::filesystem::weakly_canonical (b.getFullPathName().toStdString(), ec2);
    return ! ec1 && ! ec2 ? ca == cb : a == b;
}

juce::String findRepeatedArgument (const RenderOptions& options)
{
    const auto& inputs = options.inputs;
    for (int i = 0; i < inputs.size(); ++i)
        for (int j = i + 1; j < inputs.size(); ++j)
            if (inputs[i] != "-"
                && sameFile (options.workingDirectory.getChildFile (inputs[i]), options.workingDirectory.getChildFile (inputs[j])))
                return inputs[i] == inputs[j] ? inputs[i] + " is given twice" : inputs[i] + " and " + inputs[j] + " are the same file";
    // A rung's name is its output's: two distances of one name would write one file.
    for (size_t i = 0; i < options.distances.size(); ++i)
        for (size_t j = i + 1; j < options.distances.size(); ++j)
            if (distanceName (options.distances[i]) == distanceName (options.distances[j]))
                return juce::String (distanceName (options.distances[i])) + " is given twice in --distances";
    return {};
}

juce::String findOutputCollision (const std::vector<RenderJob>& jobs)
{
    for (size_t i = 0; i < jobs.size(); ++i)
        for (size_t j = i + 1; j < jobs.size(); ++j)
            if (jobs[i].output != juce::File() && jobs[i].output == jobs[j].output)
                return jobs[i].inputName + " and " + jobs[j].inputName + " would both be written to " + jobs[i].output.getFullPathName()
                       + "; render them into different folders";
    return {};
}

int defaultBits (const juce::String& format)
{
    // Floating point where the format keeps it (JUCE writes AIFF and FLAC as integers).
    return format == "wav" ? 32 : 24;
}

juce::String formatOfFile (const juce::String& fileName)
{
    const auto ext = fileName.fromLastOccurrenceOf (".", false, false).toLowerCase();
    if (! fileName.containsChar ('.'))
        return {};
    if (ext == "wav")
        return "wav";
    if (ext == "aif" || ext == "aiff")
        return "aiff";
    if (ext == "flac")
        return "flac";
    return {};
}

SourcePath sourcePathOf (const RenderJob& job, float pluginDistance, double sampleRate, juce::int64 length)
{
    if (job.passBy.has_value())
        return { *job.passBy, sampleRate, length, closestEmittedSample (job, sampleRate, length) };
    std::vector<double> metres;
    for (float value : job.path)
        metres.push_back (scales::metresForNormalisedDistance (value));
    if (metres.empty())
        metres.push_back (scales::metresForNormalisedDistance (job.parameters[Parameter::distance].value_or (pluginDistance)));
    if (job.pathSeconds.empty())
        return { metres, length };
    std::vector<double> samples;
    for (double seconds : job.pathSeconds)
        samples.push_back (seconds * sampleRate);
    return { metres, samples };
}

Travel travelOf (const RenderJob& job) { return chosenTravel (job.parameters.withDefaults()); }

bool needsInputLength (const RenderJob& job)
{
    return job.passBy.has_value() || (job.path.size() > 1 && job.pathSeconds.empty()) || travelOf (job) != Travel::off;
}

std::vector<RenderJob> planJobs (const RenderOptions& options)
{
    const auto& cwd = options.workingDirectory;
    auto base = [&] (const juce::String& input) {
        RenderJob job;
        job.inputName = input;
        if (input != "-")
            job.input = cwd.getChildFile (input);
        job.parameters = options.parameters;
        job.path = options.path;
        job.pathSeconds = options.pathSeconds;
        job.passBy = options.passBy;
        if (options.parameters.distanceTo.has_value())
            job.path = { options.parameters[Parameter::distance].value_or (defaultOf (Parameter::distance)),
                         *options.parameters.distanceTo };
        return job;
    };

    std::vector<RenderJob> jobs;
    if (options.outDir == juce::File())
    {
        auto job = base (options.inputs[0]);
        job.outputName = options.output;
        if (options.output != "-")
            job.output = cwd.getChildFile (options.output);
        job.format = options.output == "-" ? juce::String ("wav") : formatOfFile (options.output);
        if (! options.distances.empty())
            job.parameters[Parameter::distance] = options.distances.front();
        jobs.push_back (job);
        return jobs;
    }

    for (const auto& input : options.inputs)
    {
        const auto file = cwd.getChildFile (input);
        const auto format = options.format.isNotEmpty() ? options.format : formatOfFile (file.getFileName());
        // The input's own extension when its format is kept (.aif stays .aif).
        const auto extension = options.format.isEmpty() && format.isNotEmpty() ? file.getFileExtension().substring (1)
                                                                               : (format.isNotEmpty() ? format : juce::String ("wav"));
        auto named = [&] (const juce::String& fileName) {
            auto job = base (input);
            job.format = format.isNotEmpty() ? format : juce::String ("wav");
            job.output = options.outDir.getChildFile (fileName);
            job.outputName = job.output.getFullPathName();
            return job;
        };
        if (options.distances.empty())
        {
            jobs.push_back (named (file.getFileNameWithoutExtension() + "." + extension));
            continue;
        }
        for (float step : options.distances)
        {
            auto job = named (juce::String::fromUTF8 (
                ladderFileName (file.getFileNameWithoutExtension().toStdString(), step, extension.toStdString()).c_str()));
            job.parameters[Parameter::distance] = step;
            jobs.push_back (job);
        }
    }
    return jobs;
}
} // namespace farsound::render
