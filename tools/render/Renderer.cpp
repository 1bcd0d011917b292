#include "Renderer.h"

#include "AudioWriter.h"
#include "FileOutput.h"
#include "HostedPlugin.h"
#include "InputReader.h"
#include "JobDescription.h"
#include "OutputMetadata.h"
#include "PassByPlacement.h"
#include "PartialFiles.h"
#include "StandardStreams.h"
#include "SourcePath.h"
#include "WavWriter.h"
#include "dsp/ParameterScales.h"
#include "dsp/SpeedOfSound.h"

#include <optional>

#include <filesystem>

namespace farsound::render
{
namespace
{
std::unique_ptr<juce::AudioFormat> makeFormat (const juce::String& name)
{
    if (name == "wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (name == "aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (name == "flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}

// Deletes the temporary file unless the render completed.
struct TemporaryOutput
{
    juce::File file;
    bool keep = false;
    int slot = -1; // where an interrupt finds it

    void start (const juce::File& f)
    {
        file = f;
        slot = registerPartialFile (file.getFullPathName().toRawUTF8());
    }
    ~TemporaryOutput()
    {
        if (! keep && file != juce::File())
            file.deleteFile();
        forgetPartialFile (slot);
    }
};

bool isFloatWav (const juce::AudioFormat& format, int bits)
{
    return bits == 32 && dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr;
}

// WAV in 32-bit float, every WAV stream and WAV with metadata by our own writer (see WavWriter.h;
// JUCE's adds a sampler chunk to a file with metadata); the rest by JUCE's, as before. Only WAV
// keeps a WAV input's metadata.
std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::String& formatName, juce::AudioFormat& format,
                                                       std::unique_ptr<juce::OutputStream> stream, double sampleRate, int channels,
                                                       int bits, bool toStream, const juce::StringPairArray& metadata)
{
    auto chunks = formatName == "wav" ? wavMetadataChunks (metadata) : juce::MemoryBlock();
    if (formatName == "wav" && (bits == 32 || toStream || ! chunks.isEmpty()))
        return std::make_unique<WavWriter> (stream.release(), sampleRate, channels, bits, std::move (chunks), toStream);
    return createAudioWriter (format, std::move (stream), sampleRate, channels, bits);
}
} // namespace

namespace
{
// Whether the output format can be written with these settings, or an error.
juce::String checkOutputFormat (juce::AudioFormat& format, int bits, double sampleRate)
{
    const auto depths = format.getPossibleBitDepths();
    if (! depths.contains (bits))
    {
        juce::StringArray names;
        for (int d : depths)
            if (d == 16 || d == 24 || d == 32)
                names.add (juce::String (d));
        return format.getFormatName() + " cannot be written with " + juce::String (bits) + " bits; --bits takes "
               + names.joinIntoString (", ") + " for it";
    }
    if (! format.getPossibleSampleRates().isEmpty() && ! format.getPossibleSampleRates().contains ((int) sampleRate))
        return format.getFormatName() + " cannot be written at " + juce::String (sampleRate) + " Hz";
    return {};
}

// Sets every parameter given on the command line, or names the one the plug-in lacks.
juce::String applyParameters (juce::AudioPluginInstance& plugin, const ParameterSettings& p)
{
    for (size_t i = 0; i < p.values.size(); ++i)
    {
        if (! p.values[i].has_value())
            continue;
        const char* id = parameterRows()[i].id;
        auto* parameter = hosting::findParameter (plugin, id);
        if (parameter == nullptr)
            return "the plug-in has no parameter '" + juce::String (id) + "'";
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (*p.values[i]);
        parameter->endChangeGesture();
    }
    return {};
}

// The render's transport: playing, at the sample about to be processed. A VST3 plug-in built
// with JUCE takes parameter values from its edit controller too while the transport stands still;
// the hosting hands those to the controller on the message thread, whenever that thread comes to
// it, so a stopped transport would let a late, older value overwrite the automation.
class RenderTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        return info;
    }

    juce::int64 samples = 0;
};

// The input through the plug-in, block by block in emission time. The distance follows the
// path as automation on a grid of its own, every 64 samples of the input's timeline: blocks are
// split at the grid's points, so the output is the same for every block size. Each point gives
// the distance of the step's last sample: the plug-in reaches a moving value over the samples
// until the next one, on the last, so the path is heard on time.
class Emission
{
public:
    static constexpr int automationInterval = 64;

    // The distance the plug-in is given at a point of the grid (the one at 0 before the first
    // sample): the path's at the step's last sample.
    static float sentDistance (const SourcePath& path, juce::int64 at)
    {
        return (float) scales::normalisedDistanceForMetres (path.metresAt ((double) (at + automationInterval - 1)));
    }

    // withTail: silence goes on through the plug-in after the input, for the travel time.
    Emission (juce::AudioFormatReader& r, juce::AudioPluginInstance& p, juce::AudioProcessorParameter* d, const SourcePath& s, bool tail,
              RenderSummary& sum)
        : reader (r), plugin (p), distance (d), path (s), withTail (tail), summary (sum)
    {
        plugin.setPlayHead (&transport);
    }

    ~Emission() { plugin.setPlayHead (nullptr); }

    // Fills block with the next samples: the input's, then silence for the travel time's tail
    // when there is one. Returns how many (fewer when a stream ends within the block, 0 at the
    // end), or -1 when reading failed.
    int next (juce::AudioBuffer<float>& block)
    {
        const int wanted = block.getNumSamples();
        const int channels = block.getNumChannels();
        buffer.setSize (channels, wanted, false, false, true);
        buffer.clear();
        int fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) wanted, reader.lengthInSamples - position);
        if (fromInput > 0)
        {
            if (! reader.read (&buffer, 0, fromInput, position, true, true))
                return -1;
            // A stream learns its length at its end.
            fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) fromInput, reader.lengthInSamples - position);
        }
        const int n = withTail ? wanted : fromInput;
        if (n == 0)
            return 0;
        for (int c = 0; c < channels; ++c)
            summary.inputPeak = juce::jmax (summary.inputPeak, buffer.getMagnitude (c, 0, fromInput));

        for (int done = 0; done < n;)
        {
            const auto at = position + done;
            if (distance != nullptr && at % automationInterval == 0)
                distance->setValueNotifyingHost (sentDistance (path, at));
            const int piece = distance == nullptr
                                  ? n
                                  : (int) juce::jmin ((juce::int64) (n - done), automationInterval - at % automationInterval);
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), channels, done, piece);
            transport.samples = at;
            plugin.processBlock (part, midi);
            done += piece;
        }
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, buffer, c, 0, n);
        position += n;
        return n;
    }

private:
    juce::AudioFormatReader& reader;
    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorParameter* distance;
    const SourcePath& path;
    bool withTail;
    RenderSummary& summary;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    RenderTransport transport;

    JUCE_DECLARE_NON_COPYABLE (Emission)
};

// Writes the output: the input through the plug-in, and its tail. A stream's length is not known
// until it ends; written counts the samples; writeFailed says why writing failed. The plug-in may
// process more channels than the input has (a mono input on stereo ports, fed on both sides): the
// input's first channels are written.
juce::String writeOutput (const RenderJob& job, const RenderOptions& options, Emission& emission, juce::int64 totalSamples,
                          int pluginChannels, int channels, juce::AudioFormatWriter& writer, RenderSummary& summary,
                          const std::function<void (juce::int64)>& progress, const std::function<juce::String()>& writeFailed,
                          juce::int64& written)
{
    const int block = options.blockSize;
    juce::AudioBuffer<float> buffer (pluginChannels, block);
    for (written = 0; written < totalSamples; written += buffer.getNumSamples())
    {
        int n = (int) juce::jmin ((juce::int64) block, totalSamples - written);
        buffer.setSize (pluginChannels, n, false, false, true);
        if ((n = emission.next (buffer)) < 0)
            return "reading " + job.inputName + " failed";
        else if (n == 0)
            break;
        buffer.setSize (pluginChannels, n, true, false, true);
        const juce::AudioBuffer<float> kept (buffer.getArrayOfWritePointers(), channels, n);

        for (int c = 0; c < channels; ++c)
        {
            const float peak = buffer.getMagnitude (c, 0, n);
            summary.outputPeak = juce::jmax (summary.outputPeak, peak);
            (c == 0 ? summary.lastLeftPeak : summary.lastRightPeak) = peak;
        }
        if (! writer.writeFromAudioSampleBuffer (kept, 0, n))
            return writeFailed();
        if (progress)
            progress (n);
    }
    return {};
}
} // namespace

juce::String checkJob (const RenderJob& job)
{
    const bool toFile = job.output != juce::File();
    if (toFile && job.input != juce::File() && sameFile (job.input, job.output))
        return "the output must not be the input file: " + job.output.getFullPathName();
    if (job.input != juce::File() && job.input.isDirectory())
        return "the input is a folder, not an audio file: " + job.input.getFullPathName();
    if (job.input != juce::File() && ! job.input.existsAsFile())
        return "input file not found: " + job.input.getFullPathName();
    if (toFile && job.output.isDirectory())
        return "the output is a folder: " + job.output.getFullPathName() + " (name a file, or use --out-dir)";
    if (makeFormat (job.format) == nullptr)
        return "unsupported output format '" + job.output.getFileExtension() + "': use .wav, .aif, .aiff or .flac";
    return {};
}

juce::String checkOutput (const RenderJob& job, const RenderOptions& options, double sampleRate)
{
    const auto format = makeFormat (job.format);
    return checkOutputFormat (*format, options.bits != 0 ? options.bits : defaultBits (job.format), sampleRate);
}

juce::String checkTravelSpeed (const RenderJob& job, double sampleRate, std::optional<juce::int64> length)
{
    // A path spread over the input follows its length, which a stream tells only at its end.
    if (travelOf (job) == Travel::off || (! length.has_value() && ! job.passBy.has_value() && job.pathSeconds.empty()))
        return {};
    const auto values = job.parameters.withDefaults();
    const auto valueOf = [&values] (Parameter p) { return values[(size_t) p]; };
    const auto path = sourcePathOf (job, valueOf (Parameter::distance), sampleRate, length.value_or (0));
    const double fastest = path.fastestMetresPerSample() * sampleRate;
    const double speed = speedOfSoundFromNormalised (valueOf (Parameter::temperature), valueOf (Parameter::humidity),
                                                     valueOf (Parameter::altitude));
    if (fastest < 0.5 * speed)
        return {};
    return "the source moves at " + juce::String (fastest, 1) + " m/s; travel time follows sources up to half the speed of sound ("
           + juce::String (0.5 * speed, 1) + " m/s)";
}

namespace
{
// The plug-in set up for a job: its settings delivered before the first sample, where the
// source is, and how long the travel time makes the output beyond the input; or an error.
struct PreparedPlugin
{
    std::optional<SourcePath> path;
    juce::AudioProcessorParameter* distance = nullptr;
    juce::int64 tail = 0;
    juce::String error;
    int channels = 0; // the plug-in processes: the input's, or stereo for a mono input it refuses
};

PreparedPlugin preparePlugin (juce::AudioPluginInstance& plugin, const RenderJob& job, const RenderOptions& options,
                              const juce::AudioFormatReader& reader)
{
    PreparedPlugin prepared;
    const double sampleRate = reader.sampleRate;
    juce::String refused;
    const int channels = prepared.channels = hosting::prepareForInput (plugin, sampleRate, options.blockSize, (int) reader.numChannels,
                                                                       refused);
    if (refused.isNotEmpty())
        return { {}, nullptr, 0, refused };
    if (const auto error = applyParameters (plugin, job.parameters); error.isNotEmpty())
        return { {}, nullptr, 0, error };
    prepared.distance = hosting::findParameter (plugin, idOf (Parameter::distance));
    auto* temperature = hosting::findParameter (plugin, idOf (Parameter::temperature));
    if (prepared.distance == nullptr || temperature == nullptr)
        return { {}, nullptr, 0, "the plug-in has no parameter 'distance' or 'temperature'" };

    const auto& path = prepared.path.emplace (sourcePathOf (job, prepared.distance->getValue(), sampleRate, reader.lengthInSamples));
    if (path.moves())
        prepared.distance->setValueNotifyingHost (Emission::sentDistance (path, 0));
    hosting::settle (plugin, sampleRate, options.blockSize, channels);

    // Travel time, in the plug-in: the output is longer by the longest travel time on the path,
    // in the render's air (temperature, humidity, altitude).
    if (travelOf (job) == Travel::off)
        return prepared;
    auto valueOf = [&plugin] (const char* id, float otherwise) {
        auto* p = hosting::findParameter (plugin, id);
        return p != nullptr ? p->getValue() : otherwise;
    };
    if (const auto error = checkTravelSpeed (job, sampleRate, reader.lengthInSamples); error.isNotEmpty())
        return { {}, nullptr, 0, error };
    const double speed = speedOfSoundFromNormalised (temperature->getValue(),
                                                     valueOf (idOf (Parameter::humidity), defaultOf (Parameter::humidity)),
                                                     valueOf (idOf (Parameter::altitude), defaultOf (Parameter::altitude)));
    // The plug-in holds a distance beyond its range at the range's end.
    const double farthest = std::min (path.largestMetres(), scales::metresForNormalisedDistance (1.0));
    prepared.tail = (juce::int64) std::ceil (farthest / speed * sampleRate);
    return prepared;
}

// Where the output goes: a temporary file beside the target, renamed when complete, or standard
// output, written as the render goes. An error, or nothing.
juce::String openOutput (const RenderJob& job, TemporaryOutput& temp, std::unique_ptr<juce::OutputStream>& stream)
{
    if (job.output == juce::File())
    {
        stream = std::make_unique<StandardOutputStream>();
        return {};
    }
    temp.start (job.output.getSiblingFile ("." + job.output.getFileName() + ".part"));
    temp.file.deleteFile();
    auto file = std::make_unique<FileOutput> (temp.file);
    if (file->failure().isNotEmpty())
        return "cannot write " + job.output.getFullPathName() + ": " + file->failure();
    stream = std::move (file);
    return {};
}

// The finished temporary file renamed to the output. An error, or nothing.
juce::String moveIntoPlace (TemporaryOutput& temp, const juce::File& output)
{
    std::error_code moved;
    std::filesystem::rename (temp.file.getFullPathName().toStdString(), output.getFullPathName().toStdString(), moved);
    if (moved)
        return "cannot move the finished file to " + output.getFullPathName() + ": " + moved.message();
    temp.keep = true;
    return {};
}
} // namespace

RenderResult renderJob (const RenderJob& job, const RenderOptions& options, juce::AudioPluginInstance& plugin,
                        std::unique_ptr<juce::InputStream>* standardInput, const std::function<void (juce::int64)>& progress)
{
    RenderResult result;
    auto failWith = [&] (const juce::String& message) {
        result.error = message;
        return result;
    };

    const bool toFile = job.output != juce::File();
    if (const auto error = checkJob (job); error.isNotEmpty())
        return failWith (error);
    const auto outputFormat = makeFormat (job.format);
    auto placed = job; // the pass-by placed at its cue marker, once the input is open

    // A source moving over the whole input, and travel time, need its length before the first
    // sample; a stream of unknown length is then stored first.
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String cutShort;
    if (const auto error = openInput (job.input, standardInput, needsInputLength (job), reader, &cutShort); error.isNotEmpty())
        return failWith (error);
    if (cutShort.isNotEmpty())
        result.warnings.add (cutShort);
    const int channels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;
    if (const auto error = placePassBy (placed, *reader); error.isNotEmpty())
        return failWith (error);
    if (const auto partial = partialPassByWarning (placed, sampleRate, reader->lengthInSamples); partial.isNotEmpty())
        result.warnings.add (partial);

    const int bits = options.bits != 0 ? options.bits : defaultBits (job.format);
    if (const auto error = checkOutputFormat (*outputFormat, bits, sampleRate); error.isNotEmpty())
        return failWith (error);

    const auto prepared = preparePlugin (plugin, placed, options, *reader);
    if (prepared.error.isNotEmpty())
        return failWith (prepared.error);
    RenderSummary& s = result.summary;
    const auto& path = *prepared.path;
    if (path.moves())
        s.startDistance = (float) scales::normalisedDistanceForMetres (path.metresAt (0.0));
    if (placed.passBy.has_value())
        s.closestHeardSeconds = placed.passBy->heardAtSeconds;
    Emission emission (*reader, plugin, path.moves() ? prepared.distance : nullptr, path, prepared.tail > 0, s);

    TemporaryOutput temp;
    std::unique_ptr<juce::OutputStream> stream;
    if (const auto error = openOutput (job, temp, stream); error.isNotEmpty())
        return failWith (error);
    const auto metadata = wavMetadata (*reader);
    // The writer writes through to the stream, which is checked once the writer has finished.
    auto writer = createWriter (job.format, *outputFormat, std::make_unique<BorrowedOutput> (*stream), sampleRate, channels, bits, ! toFile,
                                metadata);
    const auto writeFailed = [&] {
        const auto& reason = toFile ? static_cast<FileOutput&> (*stream).failure() : static_cast<StandardOutputStream&> (*stream).failure();
        return "writing " + (toFile ? job.outputName : juce::String ("to standard output")) + " failed"
               + (reason.isNotEmpty() ? ": " + reason : juce::String());
    };
    if (writer == nullptr)
        return failWith ("cannot write " + juce::String (bits) + "-bit " + outputFormat->getFormatName() + " to " + job.outputName);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::int64 written = 0;
    if (const auto error = writeOutput (job, options, emission, reader->lengthInSamples + prepared.tail, prepared.channels, channels,
                                        *writer, s, progress, writeFailed, written);
        error.isNotEmpty())
        return failWith (error);
    writer.reset();
    plugin.releaseResources();
    if (! toFile)
        stream->flush(); // keeps the reason, should it fail
    if (toFile ? ! static_cast<FileOutput&> (*stream).close() : ! standardOutputWritten())
        return failWith (writeFailed());
    if (const auto shortfall = streamShortfall (*reader, "standard input"); shortfall.isNotEmpty())
        result.warnings.add (shortfall);
    s.input = factsOf (*reader, true); // a stream's length too, now that it has ended
    if (toFile)
        if (const auto error = moveIntoPlace (temp, job.output); error.isNotEmpty())
            return failWith (error);

    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    s.seconds = (double) written / sampleRate;
    s.sampleRate = sampleRate;
    s.channels = channels;
    s.speed = elapsed > 0.0 ? s.seconds / elapsed : 0.0;
    s.clipped = ! isFloatWav (*outputFormat, bits) && s.outputPeak > 1.0f;
    if (job.format != "wav")
        result.droppedMetadata = productionMetadataText (metadata);
    result.ok = true;
    return result;
}
} // namespace farsound::render
