#include "StrictUtf8.h"

namespace farsound
{
bool isStrictUtf8 (const char* bytes, size_t length) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;
    while (i < length)
    {
        const unsigned lead = b[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The number of continuation bytes, and the range the first of them must lie in:
        // narrower ranges after E0, ED, F0 and F4 exclude overlong forms, surrogates and code
        // points above U+10FFFF.
        int extra = 0;
        unsigned low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false; // a stray continuation byte, C0, C1 or F5..FF

        if (length - i <= (size_t) extra)
            return false;
        if (b[i + 1] < low || b[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((b[i + (size_t) k] & 0xc0) != 0x80)
                return false;
        i += (size_t) extra + 1;
    }
    return true;
}
} // namespace farsound
