#pragma once

#include <cstddef>

namespace farsound
{
// True when bytes[0 .. length) is well-formed UTF-8 (RFC 3629): every continuation byte of the
// form 10xxxxxx, no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF and
// no sequence cut off by the end. Reads nothing outside the range.
bool isStrictUtf8 (const char* bytes, size_t length) noexcept;
} // namespace farsound
