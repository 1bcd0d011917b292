// The engine on its own, without a plug-in around it: the same output as the plug-in gave over
// the table of scenarios.
#include "OutputScenarios.h"

#include "dsp/Engine.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testing_support;

namespace
{
// Drives the engine as the plug-in does: targets before each block, the travel delay's memory
// serviced between blocks (as the plug-in's timer would).
struct EnginePlayer
{
    std::unique_ptr<farsound::Engine> engine = std::make_unique<farsound::Engine>();
    farsound::ParameterValues values {};
    std::unique_ptr<farsound::TravelMemory> memory = std::make_unique<farsound::TravelMemory> (
        [this] { return farsound::chosenTravel (values) != farsound::Travel::off; });
    int channels = 2;

    void prepare (double rate, int numChannels, int, const farsound::ParameterValues& v)
    {
        channels = numChannels;
        values = v;
        engine->prepare (rate, channels, values, memory.get());
    }
    void block (float* const* data, int n, const farsound::ParameterValues& v)
    {
        values = v;
        engine->setTargets (values);
        engine->process (data, channels, n);
    }
    void afterBlock() { memory->service(); }
};
} // namespace

TEST (Engine, ScenariosGiveThePluginsOutput)
{
    const auto failures = scenarioMismatches ([] { return EnginePlayer {}; });
    EXPECT_TRUE (failures.empty()) << failures;
}
