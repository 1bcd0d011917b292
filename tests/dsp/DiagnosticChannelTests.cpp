// Diagnostic tables on their way from the audio thread to standard error: every table arrives as
// the design would write it, and a full storage drops and counts.
#include "StreamCapture.h"
#include "dsp/DiagnosticChannel.h"
#include "dsp/ParameterScales.h"
#include "dsp/ParameterTable.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace farsound;
using namespace testing_support;

TEST (DiagnosticChannel, FullStorageDropsTablesAndSaysHowMany)
{
    ClassicDesign design;
    DiagnosticTable table;
    designClassicCascade ({ 0.5f, defaultOf (Parameter::temperature), defaultOf (Parameter::humidity), 1.0f }, 48000.0, design, &table);
    std::ostringstream one;
    writeDiagnosticTable (one, table);

    CerrCapture out;
    DiagnosticChannel channel;
    channel.open (false); // no writer thread: nothing is written until asked
    auto publish = [&] (int count) {
        for (int i = 0; i < count; ++i)
            if (auto* slot = channel.beginTable())
            {
                *slot = table;
                channel.commitTable();
            }
    };
    publish (DiagnosticChannel::capacity + 5);
    channel.writePending();

    std::string expected;
    for (int i = 0; i < DiagnosticChannel::capacity; ++i)
        expected += one.str();
    expected += "(5 diagnostic tables dropped)\n";
    EXPECT_EQ (out.text(), expected);

    // Written out, the storage takes tables again, and the count starts afresh.
    publish (1);
    channel.writePending();
    EXPECT_EQ (out.text(), expected + one.str());
}
