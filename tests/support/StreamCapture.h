#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace testing_support
{
// Captures what is written to std::cerr while it lives.
class CerrCapture
{
public:
    CerrCapture() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf (previous); }
    std::string text() const { return captured.str(); }

    // The diagnostic tables written so far, with the processor's pending ones written first.
    template <typename Processor>
    int tables (Processor& p) const
    {
        p.writePendingDiagnostics();
        return tables();
    }

    int tables() const
    {
        const auto t = text();
        int n = 0;
        for (auto pos = t.find ("=== Iterative"); pos != std::string::npos; pos = t.find ("=== Iterative", pos + 1))
            ++n;
        return n;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
} // namespace testing_support
