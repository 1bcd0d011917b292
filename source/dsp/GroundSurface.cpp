#include "GroundSurface.h"

namespace farsound
{
namespace
{
// Effective flow resistivities from Embleton, Piercy & Daigle, "Effective flow resistivity of
// ground surfaces determined by acoustical measurements", J. Acoust. Soc. Am. 74 (4), 1983,
// 1239-1244, Table I: new dry snow over older snow 10-30; grass (pasture, airport, parks)
// 150-300; roadside dirt 300-800 and hard-packed sandy silt 800-2500. Each value is the middle
// of its range on a log scale. Asphalt and concrete (above 20000 in that table) and water
// (a characteristic impedance thousands of times the air's) reflect all but a fraction of a
// percent in phase across the audio band, so they are taken as rigid.
constexpr GroundSurface surfaces[groundCount] = {
    { "Off", false, false, 0.0 },  { "Hard", true, true, 0.0 },     { "Grass", true, false, 200.0 },
    { "Snow", true, false, 20.0 }, { "Soil", true, false, 1000.0 }, { "Water", true, true, 0.0 },
};
} // namespace

const GroundSurface& groundSurface (Ground ground) noexcept
{
    const auto i = (int) ground;
    return surfaces[i >= 0 && i < groundCount ? i : 0];
}
} // namespace farsound
