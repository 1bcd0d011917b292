#include "DiagnosticTable.h"

#include <iomanip>
#include <ostream>

namespace farsound
{
void writeDiagnosticTable (std::ostream& out, const DiagnosticTable& table)
{
    out << "\n=== Iterative Correction Probe: Distance=0.5 (R2d adaptive anchors: " << table.anchorCount << ") ===" << '\n';
    out.flush();
    out << "anchor_Hz   target(-A_k)   realized_iter0   realized_iter1   realized_iter2   realized_iter3   realized_iter4" << '\n';
    out.flush();

    out << std::fixed << std::setprecision (1);
    for (int k = 0; k < table.anchorCount; ++k)
    {
        out << std::setw (8) << table.frequencyHz[(size_t) k] << "   " << std::setw (12) << -table.targetDb[(size_t) k];
        for (const auto& column : table.realised)
            out << "   " << std::setw (16) << -column[(size_t) k];
        out << '\n';
        out.flush();
    }
}
} // namespace farsound
