#include "dsp/StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (StrictUtf8, AcceptsWellFormedAndRefusesEveryMalformedKind)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        { "empty", "", true },
        { "ascii", "<Farsound/>", true },
        { "two-byte", "\xc3\xa9", true },          // U+00E9
        { "three-byte", "\xe2\x82\xac", true },    // U+20AC
        { "four-byte", "\xf0\x9f\x8e\xb5", true }, // U+1F3B5
        { "last code point", "\xf4\x8f\xbf\xbf", true },
        { "below the surrogates", "\xed\x9f\xbf", true }, // U+D7FF
        { "above the surrogates", "\xee\x80\x80", true }, // U+E000
        { "continuation not 10xxxxxx", "\xe1\x80\x3c", false },
        { "two-byte, bad continuation", "\xc3\x28", false },
        { "four-byte, bad last byte", "\xf0\x9f\x8e\x41", false },
        { "stray continuation byte", "\x80", false },
        { "overlong two-byte", "\xc0\xaf", false },
        { "overlong C1", "\xc1\xbf", false },
        { "overlong three-byte", "\xe0\x80\xaf", false },
        { "overlong four-byte", "\xf0\x80\x80\xaf", false },
        { "first surrogate", "\xed\xa0\x80", false },
        { "last surrogate", "\xed\xbf\xbf", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead F5", "\xf5\x80\x80\x80", false },
        { "byte FF", "\xff", false },
        { "cut two-byte", "\xc3", false },
        { "cut three-byte", "\xe2\x82", false },
        { "cut four-byte", "\xf0\x9f\x8e", false },
        { "good text, then a cut character", "abc\xe2\x82", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (farsound::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

TEST (StrictUtf8, ReadsNothingPastTheGivenLength)
{
    // A valid character whose bytes lie past the length does not complete the cut one.
    const char bytes[] = "\xe2\x82\xac";
    EXPECT_FALSE (farsound::isStrictUtf8 (bytes, 2));
    EXPECT_TRUE (farsound::isStrictUtf8 (bytes, 3));
}
