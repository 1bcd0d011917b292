#pragma once

#include <vector>

// Windowed-sinc kernels for reading a signal between its samples. A bank is tabulated at 256
// fractions per sample; a read blends the two nearest fractions. Bank 0 passes 95 % of the band
// (for a still or receding source); bank b is for a signal compressed in time by 1 + b/16 (a
// source approaching at up to half the speed of sound), its cutoff lowered by that factor so the
// compressed signal does not fold back from above the Nyquist frequency.
namespace farsound
{
class FractionalKernels
{
public:
    static constexpr int phases = 256;
    static constexpr int numBanks = 17;
    static constexpr int banksPerOctave = 16; // bank b: compression 1 + b / 16
    static constexpr double cutoff = 0.95;    // of the Nyquist frequency, for bank 0
    static constexpr int zeroCrossings = 32;  // of the sinc on each side, at the cutoff
    static constexpr int maxTaps = 136;

    // The kernels, made on the first call (allow for it off the audio thread).
    static const FractionalKernels& shared();

    // The taps of a bank (a multiple of 4). Tap i weighs the sample at floor(position) - half + 1 + i.
    int taps (int bank) const noexcept { return tapCounts[bank]; }
    int half (int bank) const noexcept { return tapCounts[bank] / 2; }

    // The kernel of a bank for the fraction (0 <= fraction < 1) of a position, into out (taps).
    void kernelAt (int bank, double fraction, float* out) const noexcept;

    // The two tabulated rows the kernel at a fraction blends, and how far it lies from the lower:
    // the kernel is lower + blend (upper - lower), tap by tap in float.
    struct Rows
    {
        const float* lower;
        const float* upper;
        float blend;
    };
    Rows rowsAt (int bank, double fraction) const noexcept;

    // The bank for a compression (emission samples per output sample); 1 or below is bank 0.
    static int bankFor (double compression) noexcept;

private:
    FractionalKernels();
    int tapCounts[numBanks] {};
    std::vector<float> rows[numBanks]; // (phases + 1) rows of taps
};
} // namespace farsound
