// The processor's side of the block: the host's bus layout decides the channels, and an offline
// host's flag reaches the diagnostics.
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Offline, a full storage waits for the writer: every table arrives.
TEST (BlockProcessing, OfflineProcessingKeepsEveryDiagnosticTable)
{
    CerrCapture out;
    FarsoundAudioProcessor p;
    p.setNonRealtime (true);
    setParam (p, "distance", 0.5f);
    p.prepareToPlay (48000.0, 20000);
    auto b = constantBuffer (2, 20000, 0.1f); // 318 designs in one block, more than the storage holds
    process (p, b);
    EXPECT_EQ (out.tables (p), 1 + 318);
    EXPECT_EQ (out.text().find ("dropped"), std::string::npos);
}

TEST (BlockProcessing, MonoProcessesOneChannel)
{
    FarsoundAudioProcessor p;
    ASSERT_TRUE (p.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    p.prepareToPlay (48000.0, 512);
    auto b = constantBuffer (1, 256, 0.25f);
    process (p, b);
    EXPECT_GT (p.leftPeak.load(), 0.2f);
    EXPECT_EQ (p.rightPeak.load(), 0.0f);
}
