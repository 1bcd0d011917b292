// The ground stage as a host drives it: whatever the block sizes, the same output to the bit,
// at every kind of delay read (none, the straight line under two samples, the cubic) and across
// a change of scene (the ramp, then the steady run that follows it).
#include "dsp/AbsorptionModel.h"
#include "dsp/GroundStage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace farsound;

namespace
{
constexpr double rate = 48000.0;

struct Split
{
    std::vector<float> left, right;
};

Split noise (int frames)
{
    Split s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    std::uint32_t seed = 7;
    for (int i = 0; i < frames; ++i)
        for (auto* channel : { &s.left, &s.right })
        {
            seed = seed * 1664525u + 1013904223u;
            (*channel)[(size_t) i] = ((float) (seed >> 8) / 16777216.0f - 0.5f) * 0.5f;
        }
    return s;
}

// The stage over the signal in blocks of the given sizes (cycled), the scene changed to `later`
// at frame changeAt (a block boundary in every split).
Split run (const GroundScene& scene, const GroundScene& later, int changeAt, Split signal, const std::vector<int>& sizes)
{
    GroundStage stage;
    stage.prepare (rate);
    stage.restart (scene);
    const int frames = (int) signal.left.size();
    size_t next = 0;
    for (int at = 0; at < frames;)
    {
        if (at == changeAt)
            stage.aim (later);
        int count = std::min (sizes[next++ % sizes.size()], frames - at);
        if (at < changeAt)
            count = std::min (count, changeAt - at);
        float* channels[2] { signal.left.data() + at, signal.right.data() + at };
        stage.process<2> (channels, 0, count);
        at += count;
    }
    return signal;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (GroundStage, TheOutputDoesNotDependOnTheBlockSizes)
{
    const AirTerms air = airTermsFromNormalised (0.5f, 0.5f, 0.0f);
    auto sceneOf = [&] (Ground ground, double metres, double sourceHeight, double listenerHeight) {
        GroundScene s;
        s.ground = ground;
        s.directMetres = metres;
        s.sourceHeightMetres = sourceHeight;
        s.listenerHeightMetres = listenerHeight;
        s.air = &air;
        return s;
    };
    struct Case
    {
        const char* what;
        GroundScene scene, later;
    };
    const Case cases[] {
        { "on the ground: no extra delay", sceneOf (Ground::hard, 50.0, 0.0, 0.0), sceneOf (Ground::hard, 50.0, 0.0, 0.01) },
        { "under two samples: the straight-line read", sceneOf (Ground::grass, 100.0, 0.2, 0.2),
          sceneOf (Ground::grass, 100.0, 0.25, 0.2) },
        { "the cubic read", sceneOf (Ground::grass, 20.0, 1.8, 1.5), sceneOf (Ground::snow, 30.0, 1.8, 1.5) },
        { "high above the ground", sceneOf (Ground::water, 40.0, 30.0, 20.0), sceneOf (Ground::water, 40.0, 60.0, 20.0) },
        { "turned off", sceneOf (Ground::soil, 20.0, 1.8, 1.5), sceneOf (Ground::off, 20.0, 1.8, 1.5) },
    };
    const auto signal = noise (6000);
    const int changeAt = 2048;
    const auto whole = [&] (const Case& c) { return run (c.scene, c.later, changeAt, signal, { 6000 }); };
    const std::vector<std::vector<int>> splits { { 1 }, { 63 }, { 64, 65, 1, 7 }, { 512 }, { 100, 3, 333 } };
    for (const auto& c : cases)
    {
        const auto reference = whole (c);
        EXPECT_FALSE (sameBits (reference.left, signal.left)) << c.what; // the reflection is there
        for (const auto& sizes : splits)
        {
            const auto split = run (c.scene, c.later, changeAt, signal, sizes);
            EXPECT_TRUE (sameBits (split.left, reference.left) && sameBits (split.right, reference.right))
                << c.what << ", blocks from " << sizes.front();
        }
    }
}
