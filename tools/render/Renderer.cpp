#include "Renderer.h"

#include "AudioWriter.h"
#include "HostedPlugin.h"
#include "dsp/ParameterScales.h"

#include <filesystem>

namespace farsound::render
{
namespace
{
std::unique_ptr<juce::AudioFormat> formatForFile (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (ext == ".aif" || ext == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (ext == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ec1, ec2;
    const auto ca = std::filesystem::weakly_canonical (a.getFullPathName().toStdString(), ec1);
    const auto cb = std::filesystem::weakly_canonical (b.getFullPathName().toStdString(), ec2);
    return ! ec1 && ! ec2 ? ca == cb : a == b;
}

// Deletes the temporary file unless the render completed.
struct TemporaryOutput
{
    juce::File file;
    bool keep = false;
    ~TemporaryOutput()
    {
        if (! keep)
            file.deleteFile();
    }
};

bool isFloatWav (const juce::AudioFormat& format, int bits)
{
    return bits == 32 && dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr;
}

// The input's reader, or an error.
juce::String openInput (const RenderOptions& options, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    reader.reset (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return "cannot read " + options.input.getFullPathName() + ": not a WAV, AIFF or FLAC file, or damaged";

    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return "the input has " + juce::String (channels) + " channels: only mono and stereo are supported";
    if (! (reader->sampleRate > 0.0))
        return "the input has no valid sample rate";
    return {};
}

// Whether the output format can be written with these settings, or an error.
juce::String checkOutputFormat (juce::AudioFormat& format, int bits, double sampleRate)
{
    if (! format.getPossibleBitDepths().contains (bits))
        return format.getFormatName() + " cannot be written with " + juce::String (bits) + " bits";
    if (! format.getPossibleSampleRates().isEmpty() && ! format.getPossibleSampleRates().contains ((int) sampleRate))
        return format.getFormatName() + " cannot be written at " + juce::String (sampleRate) + " Hz";
    return {};
}

// Sets every parameter given on the command line, or names the one the plug-in lacks.
juce::String applyParameters (juce::AudioPluginInstance& plugin, const ParameterSettings& p)
{
    const std::pair<const char*, const std::optional<float>*> values[] = {
        { ids::distance, &p.distance }, { ids::temperature, &p.temperature }, { ids::humidity, &p.humidity },
        { ids::distanceAtt, &p.distanceAtt }, { ids::dryWet, &p.dryWet }, { ids::gain, &p.gain },
        { ids::design, &p.design },
    };
    for (const auto& [id, value] : values)
    {
        if (! value->has_value())
            continue;
        auto* parameter = hosting::findParameter (plugin, id);
        if (parameter == nullptr)
            return "the plug-in has no parameter '" + juce::String (id) + "'";
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (**value);
        parameter->endChangeGesture();
    }
    return {};
}

// A moving source: the distance in metres moves linearly over the file, sent as automation at
// the start of every block.
struct DistanceMove
{
    juce::AudioProcessorParameter* parameter = nullptr;
    double startMetres = 0.0, endMetres = 0.0;

    void sendAt (juce::int64 position, juce::int64 totalSamples) const
    {
        if (parameter == nullptr)
            return;
        const double t = totalSamples > 1 ? (double) position / (double) (totalSamples - 1) : 0.0;
        const double metres = startMetres + (endMetres - startMetres) * t;
        parameter->setValueNotifyingHost ((float) scales::normalisedDistanceForMetres (metres));
    }
};

// Runs the whole input through the plug-in into the writer, block by block.
juce::String processFile (const RenderOptions& options, juce::AudioFormatReader& reader, juce::AudioPluginInstance& plugin,
                          juce::AudioFormatWriter& writer, const DistanceMove& move, RenderSummary& summary,
                          const std::function<void (double)>& progress)
{
    const int channels = (int) reader.numChannels;
    const auto totalSamples = reader.lengthInSamples;
    const int block = options.blockSize;
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalSamples; position += block)
    {
        const int n = (int) juce::jmin ((juce::int64) block, totalSamples - position);
        move.sendAt (position, totalSamples);

        buffer.setSize (channels, n, false, false, true);
        if (! reader.read (&buffer, 0, n, position, true, true))
            return "reading " + options.input.getFullPathName() + " failed";
        for (int c = 0; c < channels; ++c)
            summary.inputPeak = juce::jmax (summary.inputPeak, buffer.getMagnitude (c, 0, n));

        plugin.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
        {
            const float peak = buffer.getMagnitude (c, 0, n);
            summary.outputPeak = juce::jmax (summary.outputPeak, peak);
            (c == 0 ? summary.lastLeftPeak : summary.lastRightPeak) = peak;
        }
        if (! writer.writeFromAudioSampleBuffer (buffer, 0, n))
            return "writing " + options.output.getFullPathName() + " failed";
        if (progress)
            progress ((double) (position + n) / (double) totalSamples);
    }
    return {};
}
} // namespace

RenderResult renderFile (const RenderOptions& options, const std::function<void (double)>& progress)
{
    RenderResult result;
    auto failWith = [&] (const juce::String& message) {
        result.error = message;
        return result;
    };

    if (sameFile (options.input, options.output))
        return failWith ("the output must not be the input file: " + options.output.getFullPathName());

    if (! options.input.existsAsFile())
        return failWith ("input file not found: " + options.input.getFullPathName());
    const auto outputFormat = formatForFile (options.output);
    if (outputFormat == nullptr)
        return failWith ("unsupported output format '" + options.output.getFileExtension() + "': use .wav, .aif, .aiff or .flac");

    std::unique_ptr<juce::AudioFormatReader> reader;
    if (const auto error = openInput (options, reader); error.isNotEmpty())
        return failWith (error);
    const int channels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;

    const int bits = options.bits != 0 ? options.bits : (dynamic_cast<juce::FlacAudioFormat*> (outputFormat.get()) != nullptr ? 24 : 32);
    if (const auto error = checkOutputFormat (*outputFormat, bits, sampleRate); error.isNotEmpty())
        return failWith (error);

    // The plug-in, with the command line's settings delivered before the first sample.
    auto bundle = options.plugin;
    if (bundle == juce::File())
    {
        const auto found = hosting::findBundle (hosting::bundleSearchPlaces());
        if (found.bundle == juce::File())
            return failWith (found.error);
        bundle = found.bundle;
    }
    auto loaded = hosting::loadPlugin (bundle, sampleRate, options.blockSize, channels);
    if (loaded.instance == nullptr)
        return failWith (loaded.error);
    auto& plugin = *loaded.instance;
    if (const auto error = applyParameters (plugin, options.parameters); error.isNotEmpty())
        return failWith (error);

    DistanceMove move;
    if (options.parameters.distanceTo.has_value())
    {
        move.parameter = hosting::findParameter (plugin, ids::distance);
        if (move.parameter == nullptr)
            return failWith ("the plug-in has no parameter 'distance'");
        move.startMetres = scales::metresForNormalisedDistance (move.parameter->getValue());
        move.endMetres = scales::metresForNormalisedDistance (*options.parameters.distanceTo);
    }
    hosting::settle (plugin, sampleRate, options.blockSize, channels);

    // The output, written to a temporary file beside it and renamed when complete.
    TemporaryOutput temp { options.output.getSiblingFile ("." + options.output.getFileName() + ".part") };
    temp.file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (temp.file.createOutputStream());
    if (stream == nullptr)
        return failWith ("cannot write " + options.output.getFullPathName());
    auto writer = createAudioWriter (*outputFormat, std::move (stream), sampleRate, channels, bits);
    if (writer == nullptr)
        return failWith ("cannot write " + juce::String (bits) + "-bit " + outputFormat->getFormatName() + " to " + options.output.getFullPathName());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    if (const auto error = processFile (options, *reader, plugin, *writer, move, result.summary, progress); error.isNotEmpty())
        return failWith (error);
    writer.reset();
    plugin.releaseResources();

    if (! temp.file.moveFileTo (options.output))
        return failWith ("cannot move the finished file to " + options.output.getFullPathName());
    temp.keep = true;

    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    auto& s = result.summary;
    s.seconds = (double) reader->lengthInSamples / sampleRate;
    s.sampleRate = sampleRate;
    s.channels = channels;
    s.speed = elapsed > 0.0 ? s.seconds / elapsed : 0.0;
    s.clipped = ! isFloatWav (*outputFormat, bits) && s.outputPeak > 1.0f;
    result.ok = true;
    return result;
}
} // namespace farsound::render
