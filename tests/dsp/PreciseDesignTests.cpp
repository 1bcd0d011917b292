// How closely the designs follow the target curve, measured on the cascades' exact responses.
#include "DesignAccuracy.h"

#include "dsp/ClassicDesign.h"
#include "dsp/PreciseDesign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace farsound;
using namespace farsound::accuracy;

TEST (PreciseDesign, FollowsTheTargetAcrossTheRange)
{
    // Limits by the depth of the target's cut: 0.5 / 1 / 3 dB below 20 / 40 / 60 dB up to
    // 3 km and twice that beyond; at least 54 dB where the target cuts 60 dB or more; never
    // above +0.1 dB anywhere up to Nyquist.
    const Setting settings[] = {
        { 300.0, 20.0, 70.0, 1.0, 48000.0 },     { 1000.0, -30.0, 10.0, 1.0, 96000.0 }, { 1500.0, 20.0, 50.0, 1.0, 8000.0 },
        { 32000.0, -30.0, 0.0, 1.0, 8000.0 },    { 2000.0, 20.0, 50.0, 1.0, 22050.0 },  { 5.0, 50.0, 100.0, 1.0, 192000.0 },
        { 10000.0, 50.0, 100.0, 0.4, 192000.0 }, { 2867.0, 18.0, 42.0, 1.0, 192000.0 }, { 798.0, 41.0, 9.0, 1.0, 96000.0 },
        { 21569.0, 13.7, 67.0, 1.0, 48000.0 },   { 92.0, 27.0, 58.0, 0.67, 16000.0 },   { 6921.0, -22.3, 62.0, 1.0, 11025.0 },
        { 32000.0, 40.0, 10.0, 1.0, 44100.0 }, // 9 to 72 dB between 100 and 400 Hz
        { 1200.0, 5.0, 60.0, 1.0, 48000.0 },   // 37 to 70 dB within half an octave
    };
    for (const auto& s : settings)
    {
        const auto r = measure (designSections (Design::precise, s.inputs(), s.sampleRate), s);
        EXPECT_TRUE (r.withinLimits (s.metres))
            << s.metres << " m, " << s.celsius << " C, " << s.humidityPercent << " %, wet " << s.dryWet << ", " << s.sampleRate
            << " Hz: worst " << r.worstDb[0] << " / " << r.worstDb[1] << " / " << r.worstDb[2] << " dB, deep " << r.leastDeepCutDb
            << " dB, boost " << r.largestBoostDb << " dB";
    }
}

TEST (PreciseDesign, ContinuingDesignsReachTheSameAccuracy)
{
    // The processor's designs each start from the one before: after a jump of every input they
    // settle on a cascade as close to the target as a design from scratch.
    const Setting s { 1200.0, 5.0, 60.0, 1.0, 48000.0 };
    const auto fresh = measure (designSections (Design::precise, s.inputs(), s.sampleRate), s);

    PreciseDesigner designer;
    designer.prepare (s.sampleRate);
    SectionList sections;
    designer.design ({ 0.2f, 0.7f, 0.2f, 0.8f }, sections);
    for (int i = 0; i < 50; ++i)
        designer.design (s.inputs(), sections);
    const auto continued = measure (sections, s);
    for (int band = 0; band < 3; ++band)
        EXPECT_LE (continued.worstDb[band], fresh.worstDb[band] + 0.1) << band;
}

TEST (ClassicDesign, LowRatesNoLongerFollowAliasedAnchors)
{
    // 1.5 km at 8 kHz: the anchors above 4 kHz used to push a 39 dB error into the band.
    const Setting s { 1500.0, 20.0, 50.0, 1.0, 8000.0 };
    const auto r = measure (designSections (Design::classic, s.inputs(), s.sampleRate), s);
    EXPECT_LT (std::max ({ r.worstDb[0], r.worstDb[1], r.worstDb[2] }), 3.0);
    EXPECT_LE (r.largestBoostDb, 0.1);
}

TEST (ClassicDesign, DesignsFrom44kHzUpAreUnchanged)
{
    // FNV-1a over the coefficients of a grid of designs, recorded before the low-rate mend.
    const struct
    {
        double rate;
        std::uint64_t hash;
    } cases[] = {
        { 44100.0, 0x949c89a26fe562aaull },
        { 48000.0, 0x196138372c812742ull },
        { 96000.0, 0x3502e73fc7cec7abull },
        { 192000.0, 0x9b57086201d14cc5ull },
    };
    for (const auto& c : cases)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int a = 0; a <= 20; ++a)
            for (int b = 0; b <= 4; ++b)
                for (int t = 0; t <= 4; ++t)
                    for (int d = 0; d <= 2; ++d)
                    {
                        const DesignInputs in { a / 20.0f, b / 4.0f, t / 4.0f, 0.4f + 0.3f * d };
                        if (isInDiagnosticWindow (in.distance))
                            continue;
                        ClassicDesign out;
                        designClassicCascade (in, c.rate, out, nullptr);
                        for (int k = 0; k < out.sections.count; ++k)
                        {
                            const auto& s = out.sections.sections[(size_t) k];
                            const double v[5] = { s.b0, s.b1, s.b2, s.a1, s.a2 };
                            unsigned char bytes[sizeof v];
                            std::memcpy (bytes, v, sizeof v);
                            for (auto byte : bytes)
                                h = (h ^ byte) * 1099511628211ull;
                        }
                    }
        EXPECT_EQ (h, c.hash) << c.rate;
    }
}
