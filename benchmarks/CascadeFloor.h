#pragma once

// The floor the running cascade is measured against: 32 sections per channel of the Precise
// design at the defaults, in plain double (transposed direct form II, no rounding between
// sections), at 48 kHz stereo in 512-sample blocks, written the simplest fast way, sample by
// sample, with both channels side by side in one SSE2 register. The processing benchmarks
// report their cost as a multiple of it ("floor_x").
namespace benchmarks
{
// CPU seconds the floor needs per sample frame (both channels), measured once per run.
double floorSecondsPerFrame();
} // namespace benchmarks
