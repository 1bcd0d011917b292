// farsound-accuracy [COUNT]: prints how closely each design follows the target curve on a
// spread of COUNT settings (34 by default), one line per setting and design (only the settings
// that miss the limits when COUNT is over 50), and a summary of both.
#include "DesignAccuracy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main (int argc, char** argv)
{
    using namespace farsound::accuracy;
    using farsound::Design;
    // A count that atoi reads as zero or less, including text that is not a number, becomes 1. Any
    // arguments after the first are ignored.
    const int count = argc > 1 ? std::max (1, std::atoi (argv[1])) : 34;
    const auto settings = spreadSettings (count);

    std::printf ("%9s %6s %5s %5s %7s %6s | %-7s %6s %6s %6s %6s %7s %6s %s\n", "distance", "temp", "hum", "wet", "rate", "alt", "design",
                 "<20dB", "20-40", "40-60", "rms", "deep", "boost", "limits");
    for (auto design : { Design::classic, Design::precise })
    {
        std::vector<double> worst, rms;
        int within = 0;
        for (const auto& s : settings)
        {
            // Each setting's sections are designed at that setting's own sample rate and then
            // measured against the same setting.
            const auto r = measure (designSections (design, s.inputs(), s.sampleRate), s);
            const bool ok = r.withinLimits (s.metres);
            within += ok ? 1 : 0;
            // The worst error for a setting is the largest of its three bands, the under-20, 20-40
            // and 40-60 dB columns.
            worst.push_back (std::max ({ r.worstDb[0], r.worstDb[1], r.worstDb[2] }));
            rms.push_back (r.rmsDb);
            // Above 50 settings only the misses are printed, but every setting still feeds the
            // summary counts and medians.
            if (count > 50 && ok)
                continue;
            std::printf ("%8.0fm %5.1fC %4.0f%% %5.2f %7.0f %5.0fm | %-7s %6.2f %6.2f %6.2f %6.2f %7.1f %6.2f %s\n", s.metres, s.celsius,
                         s.humidityPercent, s.dryWet, s.sampleRate, s.altitudeMetres, design == Design::classic ? "classic" : "precise",
                         r.worstDb[0], r.worstDb[1], r.worstDb[2], r.rmsDb, r.leastDeepCutDb > 1.0e8 ? 0.0 : r.leastDeepCutDb,
                         r.largestBoostDb, ok ? "ok" : "MISSED");
        }
        // Takes its vector by value, so sorting leaves worst and rms in setting order. An even
        // count averages the middle two, for example {1, 2, 3, 4} gives 2.5.
        auto median = [] (std::vector<double> v) {
            std::sort (v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
        };
        // The largest worst error is taken over every setting of the design, not only the printed
        // ones.
        std::printf ("%s: median worst error %.2f dB, median RMS %.2f dB, largest worst %.2f dB, within limits %d of %zu\n\n",
                     design == Design::classic ? "classic" : "precise", median (worst), median (rms),
                     *std::max_element (worst.begin(), worst.end()), within, settings.size());
    }
    return 0;
}
