#pragma once

#include "ClassicDesign.h"

#include <array>
#include <iosfwd>

// The numbers of one Classic design's diagnostic table: the anchors, their targets and the
// realised attenuation after each correction (columns 0 .. 3) and after the last (column 4).
// Plain data, so the audio thread can hand a table over by copying it into fixed storage and
// leave the text to a writer elsewhere.
namespace farsound
{
struct DiagnosticTable
{
    int anchorCount = 0;
    std::array<double, maxAnchors> frequencyHz {};
    std::array<double, maxAnchors> targetDb {};
    std::array<AnchorValues, correctionIterations + 1> realised {};
};

// Writes the table's text: the probe's title line, the column heads and one row per anchor, in
// fixed notation with one decimal (left set on the stream), each line flushed.
void writeDiagnosticTable (std::ostream& out, const DiagnosticTable& table);
} // namespace farsound
