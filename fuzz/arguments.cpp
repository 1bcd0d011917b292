// The renderer's command line: the bytes split into arguments at each zero byte (as no argument
// holds one) and handed over as main receives them. The parse ends in options or in a usage
// error, never both and never neither.

#include "RenderOptions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A copy that ends in a zero byte, so the last argument ends too.
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    std::vector<const char*> argv { "farsound-render" };
    for (size_t at = 0; at < bytes.size();)
    {
        argv.push_back (bytes.c_str() + at);
        const auto end = bytes.find ('\0', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }

    const auto parsed = farsound::render::parseCommandLine ((int) argv.size(), argv.data(), juce::File ("/work"));
    if (parsed.options.has_value() == parsed.error.isNotEmpty())
    {
        std::fprintf (stderr, "arguments fuzzer: %s\n",
                      parsed.options.has_value() ? "options and a usage error" : "neither options nor a usage error");
        std::abort();
    }
    return 0;
}
