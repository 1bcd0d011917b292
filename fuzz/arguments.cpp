// The renderer's command line: the bytes split into arguments at each zero byte (as no argument
// holds one), decoded as farsound-render's main decodes argv, and parsed. The parse ends in
// options or in a usage error, never both and never neither.

#include "RenderOptions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // A copy that ends in a zero byte, so the last argument ends too.
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    juce::StringArray args;
    for (size_t at = 0; at < bytes.size();)
    {
        args.add (juce::String::fromUTF8 (bytes.c_str() + at));
        const auto end = bytes.find ('\0', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }

    const auto parsed = farsound::render::parseArguments (args, juce::File ("/work"));
    if (parsed.options.has_value() == parsed.error.isNotEmpty())
    {
        std::fprintf (stderr, "arguments fuzzer: %s\n",
                      parsed.options.has_value() ? "options and a usage error" : "neither options nor a usage error");
        std::abort();
    }
    return 0;
}
