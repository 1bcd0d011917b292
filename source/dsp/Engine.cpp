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

    diagnostics.open();
    precise.prepare (rate);

    // The travel delay, made now when travel is on.
    travelDelay = nullptr;
    travelMemory = memory;
    if (travelMemory != nullptr)
        travelMemory->prepare (std::clamp (numChannels, 1, maxChannels), rate);
    ground.prepare (rate);

    startFrom (values);
}

void Engine::startFrom (const ParameterValues& values) noexcept
{
    cascade.clear();
    fadeRemaining = 0;
    for (auto& channel : inputHistory)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    hasLastDesign = false; // the first design installs without a fade
    if (design == Design::precise)
    {
        // Before the audio starts: the first design may iterate to the end.
        SectionList first;
        precise.designConverged (designInputsOf (values), first);
    }

    samplesSinceBoundary = 0;
    boundaryCount = 0;
    inputsSeen = 0;
    controls = values;
    updateFilterCoefficients (designInputsOf (values));
    markRedesignBoundary();
    coeffUpdateCounter = 0;
    lastGroundMetres = -1.0;
    ground.restart (groundSceneFor (designInputsOf (values), travelMetres.getCurrentValue()));
}

GroundScene Engine::groundSceneFor (const DesignInputs& inputs, double metres) noexcept
{
    GroundScene scene;
    scene.ground = groundChoice;
    if (groundChoice == Ground::off)
        return scene;
    const DesignInputs air { 0.0f, inputs.temperature, inputs.humidity, 0.0f, inputs.altitude };
    if (air != groundAirInputs)
    {
        groundAirInputs = air;
        groundAir = airTermsFromNormalised (inputs.temperature, inputs.humidity, inputs.altitude);
    }
    scene.air = &groundAir;
    scene.directMetres = metres;
    scene.sourceHeightMetres = scales::heightMetres (controls[(size_t) Parameter::sourceHeight]);
    scene.listenerHeightMetres = scales::heightMetres (controls[(size_t) Parameter::listenerHeight]);
    scene.speedOfSound = speedOfSoundFromNormalised (inputs.temperature, inputs.humidity, inputs.altitude);
    // The travel delay after the stage glides with the direct path's travel time: the reflection
    // is added at emission time, where its extra travel time is shorter by that glide's slope.
    if (travel == Travel::doppler && travelDelay != nullptr && lastGroundMetres >= 0.0)
        scene.travelTimeSlope = (metres - lastGroundMetres) * rate / redesignInterval / scene.speedOfSound;
    lastGroundMetres = metres;
    return scene;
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
        newestDistance = givenDistance;
        samplesSinceDistanceValue = longestFollowedInterval + 1;
        distanceMoves.clear();
    }
    design = chosenDesign (values);
    travel = chosenTravel (values);
    groundChoice = chosenGround (values);
}

void Engine::setOffline (bool offline) noexcept
{
    if (offline && ! isOffline && coeffUpdateCounter != 0)
        startAfresh();
    isOffline = offline;
}

void Engine::startAfresh() noexcept
{
    auto values = controls;
    for (int i = 0; i < numGlides; ++i)
    {
        const auto p = (size_t) glides[i];
        values[p] = glides[i] == Parameter::distance ? givenDistance : smoothers[p].getTargetValue();
        smoothers[p].setCurrentAndTargetValue (values[p]);
    }
    travelMetres.setCurrentAndTargetValue (scales::metresForNormalisedDistance (givenDistance));
    newestDistance = givenDistance;
    samplesSinceDistanceValue = longestFollowedInterval + 1;
    distanceMoves.clear();

    startFrom (values);
    if (travelDelay != nullptr)
        travelDelay->restart (travel);
}

void Engine::followDistance (int blockLength) noexcept
{
    if (givenDistance != newestDistance)
    {
        const double metres = scales::metresForNormalisedDistance (givenDistance);
        if (samplesSinceDistanceValue <= longestFollowedInterval)
        {
            distanceMoves.push ({ givenDistance, metres, std::max (samplesSinceDistanceValue, 1) });
        }
        else
        {
            const int span = std::max (blockLength, shortestFollow);
            // After a pause, a change faster than sound is a knob thrown or a preset, not a motion.
            const bool thrown = std::abs (metres - travelMetres.getCurrentValue()) * rate > fastestFollowedMetresPerSecond * span;
            auto& glide = smoothers[(size_t) Parameter::distance];
            if (thrown || ! glide.glides())
            {
                distanceMoves.clear();
                glide.setTargetValue (givenDistance);
                travelMetres.setTargetValue (metres);
            }
            else
            {
                distanceMoves.push ({ givenDistance, metres, span });
            }
        }
        newestDistance = givenDistance;
        samplesSinceDistanceValue = 0;
    }
    samplesSinceDistanceValue = std::min (samplesSinceDistanceValue + blockLength, longestFollowedInterval + 1);
}

void Engine::startNextDistanceMove() noexcept
{
    const auto move = distanceMoves.pop();
    smoothers[(size_t) Parameter::distance].setTargetValue (move.value, move.samples);
    travelMetres.setTargetValue (move.metres, move.samples);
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
    // itself, whatever the inputs are by then (PreciseDesigner::glide). A fast change designs on
    // every redesign: glides there would alternate a design with a halfway step, and the level's
    // steps with them, half the redesign rate apart from a tone.
    const bool fast = changesFast (inputs);
    lastInputs = inputs;
    const bool gliding = isPrecise && hasLastDesign && lastDesign.design == design && ! fast;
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
        designClassicCascade (inputs, rate, classic, withTable ? &lastTable : nullptr, classicAir);
    }
    lastDesignHasTable = withTable;
    if (withTable)
        publishTable();

    const auto handOver = isPrecise ? HandOver::integratorStates : HandOver::signalHistory;
    if (hasLastDesign && design != lastDesign.design)
        switchCascade (classic.sections);
    else if (hasLastDesign && ! cascade.runs (classic.sections))
        fadeToRedesign (classic.sections, handOver, fast);
    else
        cascade.install (classic.sections, handOver);
    if (! finishingGlide)
        lastDesign = key;
    hasLastDesign = true;
}

void Engine::markRedesignBoundary() noexcept
{
    newestBoundary = (newestBoundary + 1) % boundaryRingSize;
    atBoundary[newestBoundary] = cascade;
    boundaryTime[newestBoundary] = inputsSeen;
    boundaryCount = std::min (boundaryCount + 1, boundaryRingSize);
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

void Engine::fadeToRedesign (const SectionList& sections, HandOver handOver, bool fast) noexcept
{
    // A design switch still fading keeps its fade; the redesign joins its incoming cascade.
    if (fadeRemaining > 0 || samplesSinceBoundary <= 0 || boundaryCount == 0)
    {
        cascade.install (sections, handOver);
        return;
    }

    // The boundary furthest back within the run-in (the last one at least). A fast change hands
    // over further back: its larger transient needs longer to fall below the signal's own.
    const double seconds = handOver == HandOver::integratorStates ? fastRunInSecondsPrecise : fastRunInSecondsClassic;
    const int runIn = fast ? std::min ((int) (rate * seconds), boundaryRingSize * redesignInterval) : redesignInterval;
    int back = 0;
    while (back + 1 < boundaryCount)
    {
        const int slot = (newestBoundary - back - 1 + boundaryRingSize) % boundaryRingSize;
        if (inputsSeen - boundaryTime[slot] > runIn)
            break;
        ++back;
    }
    const int slot = (newestBoundary - back + boundaryRingSize) % boundaryRingSize;
    const long long since = inputsSeen - boundaryTime[slot];
    if (since <= 0 || since > switchHistoryLength)
    {
        cascade.install (sections, handOver);
        return;
    }

    // The new coefficients are handed over at that boundary and run up to now, so the hand-over's
    // transient has decayed before it is heard. A fast change fades in linearly: its fades follow
    // one another, and smoothsteps in a row would step the level at the redesign rate (a tone
    // then gains sidebands a redesign rate away, which a thrown control makes a thump).
    outgoing = cascade;
    cascade = atBoundary[slot];
    cascade.install (sections, handOver);
    runOverHistory ((int) since);
    fadeLength = fadeRemaining = redesignInterval;
    linearFade = fast;
}

void Engine::switchCascade (const SectionList& sections) noexcept
{
    outgoing = cascade;
    fadeLength = fadeRemaining = switchFadeLength;
    linearFade = false;

    cascade.clear();
    cascade.install (sections);
    runOverHistory (switchHistoryLength);
    boundaryCount = 0; // the cascades before the switch ran the other design
}

bool Engine::changesFast (const DesignInputs& inputs) const noexcept
{
    const float moved = std::max ({ std::abs (inputs.distance - lastInputs.distance),
                                    std::abs (inputs.temperature - lastInputs.temperature),
                                    std::abs (inputs.humidity - lastInputs.humidity), std::abs (inputs.dryWet - lastInputs.dryWet),
                                    std::abs (inputs.altitude - lastInputs.altitude) });
    return moved > fastChangePerRedesign;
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
