#include "motion/LadderNames.h"

#include "dsp/ParameterScales.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace farsound
{
namespace
{
// The number with the given decimals, then without trailing zeros (and without a point left
// alone): "1.500" -> "1.5", "300.0" -> "300". The classic locale: a point, whatever the user's.
std::string withoutTrailingZeros (double number, int decimals)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.setf (std::ios_base::fixed);
    out.precision (decimals);
    out << number;
    auto text = out.str();
    if (text.find ('.') != std::string::npos)
    {
        text.erase (text.find_last_not_of ('0') + 1);
        text.erase (text.find_last_not_of ('.') + 1);
    }
    return text;
}
} // namespace

std::string distanceName (float normalisedDistance)
{
    const double metres = scales::metresForNormalisedDistance (normalisedDistance);
    const double tenths = std::round (metres * 10.0) / 10.0;
    return tenths < 1000.0 ? withoutTrailingZeros (tenths, 1) + "m" : withoutTrailingZeros (std::round (metres) / 1000.0, 3) + "km";
}

std::string ladderFileName (const std::string& stem, float normalisedDistance, const std::string& extension)
{
    return stem + "@" + distanceName (normalisedDistance) + "." + extension;
}
} // namespace farsound
