#include "Renderer.h"

#include "HostedPlugin.h"
#include "ParameterUnits.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

void setParameter (juce::AudioPluginInstance& plugin, const char* name, const std::optional<float>& value)
{
    if (! value.has_value())
        return;
    if (auto* p = hosting::findParameter (plugin, name))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost (*value);
        p->endChangeGesture();
    }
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

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return failWith ("cannot read " + options.input.getFullPathName() + ": not a WAV, AIFF or FLAC file, or damaged");

    const int channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
        return failWith ("the input has " + juce::String (channels) + " channels: only mono and stereo are supported");
    const double sampleRate = reader->sampleRate;
    if (! (sampleRate > 0.0))
        return failWith ("the input has no valid sample rate");

    const int bits = options.bits != 0 ? options.bits : (dynamic_cast<juce::FlacAudioFormat*> (outputFormat.get()) != nullptr ? 24 : 32);
    if (! outputFormat->getPossibleBitDepths().contains (bits))
        return failWith (outputFormat->getFormatName() + " cannot be written with " + juce::String (bits) + " bits");
    if (! outputFormat->getPossibleSampleRates().isEmpty() && ! outputFormat->getPossibleSampleRates().contains ((int) sampleRate))
        return failWith (outputFormat->getFormatName() + " cannot be written at " + juce::String (sampleRate) + " Hz");

    auto loaded = hosting::loadPlugin (options.plugin == juce::File() ? hosting::defaultBundle() : options.plugin,
                                       sampleRate, options.blockSize, channels);
    if (loaded.instance == nullptr)
        return failWith (loaded.error);
    auto& plugin = *loaded.instance;

    const auto& p = options.parameters;
    setParameter (plugin, "Distance", p.distance);
    setParameter (plugin, "Temperature", p.temperature);
    setParameter (plugin, "Humidity", p.humidity);
    setParameter (plugin, "Distance Att", p.distanceAtt);
    setParameter (plugin, "Dry/Wet", p.dryWet);
    setParameter (plugin, "Gain", p.gain);
    auto* distanceParam = hosting::findParameter (plugin, "Distance");
    const double startMetres = units::metresFromNormalisedDistance (distanceParam != nullptr ? distanceParam->getValue() : 0.0f);

    // A VST3 plug-in receives parameter changes with the next block it processes. One silent
    // block delivers them; preparing again then starts the render from those values instead
    // of ramping to them from the defaults.
    {
        juce::AudioBuffer<float> silence (channels, options.blockSize);
        silence.clear();
        juce::MidiBuffer none;
        plugin.processBlock (silence, none);
        plugin.releaseResources();
        plugin.prepareToPlay (sampleRate, options.blockSize);
    }

    TemporaryOutput temp { options.output.getSiblingFile ("." + options.output.getFileName() + ".part") };
    temp.file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream (temp.file.createOutputStream());
    if (stream == nullptr || stream->failedToOpen())
        return failWith ("cannot write " + options.output.getFullPathName());

    // JUCE writes 32-bit WAV as floating point; every other output holds integers and clips.
    const bool integerOutput = ! (bits == 32 && dynamic_cast<juce::WavAudioFormat*> (outputFormat.get()) != nullptr);
    juce::StringPairArray metadata;
    std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat->createWriterFor (
        stream.get(), sampleRate, (unsigned int) channels, bits, metadata, 0));
    if (writer == nullptr)
        return failWith ("cannot write " + juce::String (bits) + "-bit " + outputFormat->getFormatName() + " to " + options.output.getFullPathName());
    stream.release(); // the writer owns it now

    const auto totalSamples = reader->lengthInSamples;
    const int block = options.blockSize;
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 position = 0; position < totalSamples; position += block)
    {
        const int n = (int) juce::jmin ((juce::int64) block, totalSamples - position);
        if (p.distanceTo.has_value() && distanceParam != nullptr)
        {
            // A moving source: the distance in metres moves linearly over the file, sent as
            // automation at the start of every block.
            const double endMetres = units::metresFromNormalisedDistance (*p.distanceTo);
            const double t = totalSamples > 1 ? (double) position / (double) (totalSamples - 1) : 0.0;
            distanceParam->setValueNotifyingHost (units::normalisedDistanceFromMetres (startMetres + (endMetres - startMetres) * t));
        }

        buffer.setSize (channels, n, false, false, true);
        if (! reader->read (&buffer, 0, n, position, true, true))
            return failWith ("reading " + options.input.getFullPathName() + " failed");
        for (int c = 0; c < channels; ++c)
            result.summary.inputPeak = juce::jmax (result.summary.inputPeak, buffer.getMagnitude (c, 0, n));

        plugin.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
        {
            const float peak = buffer.getMagnitude (c, 0, n);
            result.summary.outputPeak = juce::jmax (result.summary.outputPeak, peak);
            if (c == 0)
                result.summary.lastLeftPeak = peak;
            else
                result.summary.lastRightPeak = peak;
        }
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return failWith ("writing " + options.output.getFullPathName() + " failed");
        if (progress)
            progress ((double) (position + n) / (double) totalSamples);
    }

    writer.reset();
    plugin.releaseResources();

    if (! temp.file.moveFileTo (options.output))
        return failWith ("cannot move the finished file to " + options.output.getFullPathName());
    temp.keep = true;

    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    auto& s = result.summary;
    s.seconds = (double) totalSamples / sampleRate;
    s.sampleRate = sampleRate;
    s.channels = channels;
    s.speed = elapsed > 0.0 ? s.seconds / elapsed : 0.0;
    s.clipped = integerOutput && s.outputPeak > 1.0f;
    result.ok = true;
    return result;
}
} // namespace farsound::render
