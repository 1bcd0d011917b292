// The engine's life between blocks: preparation, the controls' targets, the designs and the
// cascade hand-overs. The block's own loop is in EngineBlock.cpp.

#include "Engine.h"

#include "SpeedOfSound.h"

#include <algorithm>
#include <cmath>

namespace farsound
{
Engine::Engine()
{
    // Every continuous parameter glides; the choices take effect with a block.
    const auto& rows = parameterRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isChoice())
            glides[(size_t) numGlides++] = (Parameter) i;
}

Engine::~Engine() = default;

void Engine::prepare (double sampleRate, int numChannels, const ParameterValues& values, TravelMemory* memory)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;

    for (int i = 0; i < numGlides; ++i)
        smoothers[(size_t) glides[i]].reset (rate, smoothingSeconds);
    travelMetres.reset (rate, smoothingSeconds);
    setTargets (values, true);

    cascade.clear();
    fadeRemaining = 0;
    diagnostics.open();
    for (auto& channel : inputHistory)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    hasLastDesign = false; // the first design of a preparation installs without a fade
    precise.prepare (rate);
    if (design == Design::precise)
    {
        // Before the audio starts: the first design of a new rate may iterate to the end.
        SectionList first;
        precise.designConverged (designInputsOf (values), first);
    }

    // The travel delay, made now when travel is on.
    travelDelay = nullptr;
    travelMemory = memory;
    if (travelMemory != nullptr)
        travelMemory->prepare (std::clamp (numChannels, 1, maxChannels), rate);

    samplesSinceBoundary = 0;
    controls = values;
    updateFilterCoefficients (designInputsOf (values));
    markRedesignBoundary();
    coeffUpdateCounter = 0;
}

void Engine::release()
{
    diagnostics.writePending();
    travelDelay = nullptr;
}

void Engine::setTargets (const ParameterValues& values, bool jump) noexcept
{
    for (int i = 0; i < numGlides; ++i)
    {
        const auto p = glides[i];
        if (jump)
            smoothers[(size_t) p].setCurrentAndTargetValue (values[(size_t) p]);
        else if (p != Parameter::distance) // followDistance takes it with the block
            smoothers[(size_t) p].setTargetValue (values[(size_t) p]);
    }
    givenDistance = values[(size_t) Parameter::distance];
    if (jump)
    {
        travelMetres.setCurrentAndTargetValue (scales::metresForNormalisedDistance (givenDistance));
        samplesSinceDistanceValue = longestFollowedInterval + 1;
    }
    design = chosenDesign (values);
    travel = chosenTravel (values);
}

void Engine::followDistance (int blockLength) noexcept
{
    auto& glide = smoothers[(size_t) Parameter::distance];
    if (glide.isNewTarget (givenDistance))
    {
        const bool afterPause = samplesSinceDistanceValue > longestFollowedInterval;
        const int span = std::max (afterPause ? blockLength : samplesSinceDistanceValue, shortestFollow);
        const double metres = scales::metresForNormalisedDistance (givenDistance);
        // After a pause, a change faster than sound is a knob thrown or a preset, not a motion.
        const bool thrown = afterPause && std::abs (metres - travelMetres.getCurrentValue()) * rate > fastestFollowedMetresPerSecond * span;
        if (thrown || ! glide.glides())
        {
            glide.setTargetValue (givenDistance);
            travelMetres.setTargetValue (metres);
        }
        else
        {
            glide.setTargetValue (givenDistance, span);
            travelMetres.setTargetValue (metres, span);
        }
        samplesSinceDistanceValue = 0;
    }
    samplesSinceDistanceValue = std::min (samplesSinceDistanceValue + blockLength, longestFollowedInterval + 1);
}

// A delay is taken once it is ready after travel is switched on (its output fades in from the
// undelayed sound), and handed back once it has faded out after travel is switched off. One made
// in prepare starts delayed from the first sample: nothing has arrived yet.
void Engine::takeOrReturnTravelDelay() noexcept
{
    if (travelMemory == nullptr)
        return;
    // Offline, travel switched on takes effect now: the render may wait for its memory, where a
    // live block leaves it to the memory's owner off the audio thread.
    if (isOffline && travelDelay == nullptr && travel != Travel::off)
        travelMemory->service();
    if (travelDelay == nullptr && travel != Travel::off)
    {
        travelDelay = travelMemory->take();
        if (travelDelay != nullptr && coeffUpdateCounter == 0)
            travelDelay->startWithoutFade();
    }
    else if (travelDelay != nullptr && travelDelay->isIdle() && travelMemory->giveBack (travelDelay))
    {
        travelDelay = nullptr;
    }
}

void Engine::updateLevelFactors() noexcept
{
    const auto drop = levelDropInputsOf (controls);
    if (drop != levelDrop)
    {
        levelDrop = drop;
        dropFactor = scales::levelDropFactor (drop.distance, drop.perDoubling);
    }

    const float g = outputGainOf (controls);
    if (! exactlyEqual (g, levelGain))
    {
        levelGain = g;
        gainFactor = scales::outputGainFactor (g);
    }
}

//==============================================================================
void Engine::updateFilterCoefficients (const DesignInputs& inputs) noexcept
{
    const bool isPrecise = design == Design::precise;
    const bool withTable = ! isPrecise && isInDiagnosticWindow (inputs.distance);
    const DesignKey key { inputs, rate, design };
    // While its inputs move slowly, Precise designs on every other redesign: each design is first
    // handed out halfway from the one before, and the redesign after it hands out the design
    // itself, whatever the inputs are by then (PreciseDesigner::glide).
    const bool gliding = isPrecise && hasLastDesign && lastDesign.design == design;
    const bool finishingGlide = gliding && precise.isHalfway();
    if (hasLastDesign && key == lastDesign && ! finishingGlide)
    {
        // The same design again: its coefficients are installed already, and its table is the last.
        if (withTable && lastDesignHasTable)
            publishTable();
        return;
    }

    if (gliding)
    {
        precise.glide (inputs, classic.sections);
    }
    else if (isPrecise)
    {
        precise.design (inputs, classic.sections);
    }
    else
    {
        // A later switch to Precise starts afresh rather than from a design of other values.
        precise.forget();
        designClassicCascade (inputs, rate, classic, withTable ? &lastTable : nullptr);
    }
    lastDesignHasTable = withTable;
    if (withTable)
        publishTable();

    if (hasLastDesign && design != lastDesign.design)
        switchCascade (classic.sections);
    else if (! isPrecise && hasLastDesign && ! cascade.runs (classic.sections))
        fadeToRedesign (classic.sections);
    else
        cascade.install (classic.sections, isPrecise ? HandOver::integratorStates : HandOver::signalHistory);
    if (! finishingGlide)
        lastDesign = key;
    hasLastDesign = true;
}

void Engine::markRedesignBoundary() noexcept
{
    if (design == Design::classic)
        atLastBoundary = cascade;
}

void Engine::publishTable()
{
    // Offline, the render may wait for the writer rather than lose a table.
    if (isOffline && diagnostics.isFull())
        diagnostics.writePending();
    if (auto* slot = diagnostics.beginTable())
    {
        *slot = lastTable;
        diagnostics.commitTable();
    }
}

void Engine::fadeToRedesign (const SectionList& sections) noexcept
{
    // A design switch still fading keeps its fade; the redesign joins its incoming cascade.
    if (fadeRemaining > 0 || samplesSinceBoundary <= 0 || samplesSinceBoundary > switchHistoryLength)
    {
        cascade.install (sections);
        return;
    }

    // The new coefficients are handed over at the previous boundary and run up to now, so the
    // fast part of the hand-over's transient has passed before it is heard.
    outgoing = cascade;
    cascade = atLastBoundary;
    cascade.install (sections);
    runOverHistory (samplesSinceBoundary);
    fadeLength = fadeRemaining = redesignInterval;
}

void Engine::switchCascade (const SectionList& sections) noexcept
{
    outgoing = cascade;
    fadeLength = fadeRemaining = switchFadeLength;

    cascade.clear();
    cascade.install (sections);
    runOverHistory (switchHistoryLength);
}

void Engine::runOverHistory (int samples) noexcept
{
    constexpr int piece = 256;
    double x[piece * maxChannels];
    for (int n = switchHistoryLength - samples; n < switchHistoryLength; n += piece)
    {
        const int count = std::min (piece, switchHistoryLength - n);
        for (int j = 0; j < count; ++j)
        {
            const int slot = (historyPosition + n + j) % switchHistoryLength;
            for (int c = 0; c < activeChannels; ++c)
            {
                const float v = inputHistory[c][slot];
                x[j * activeChannels + c] = v;
                cascadeMayHoldNonFinite = cascadeMayHoldNonFinite || ! (std::abs (v) <= largestOrdinaryInput);
            }
        }
        cascade.process (x, count, activeChannels);
        for (int j = 0; j < count * activeChannels; ++j)
            cascadeMayHoldNonFinite = cascadeMayHoldNonFinite || ! std::isfinite (x[j]);
    }
}
} // namespace farsound
