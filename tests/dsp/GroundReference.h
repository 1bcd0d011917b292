#pragma once

// Reference values for the ground reflection, written by ground_reference.py with SciPy
// (independent of the code under test).
#include <complex>

namespace groundReference
{
struct ExcessCase
{
    int ground;
    double r1, hs, hl, r2, firstDipHz, firstDipTopHz;
    double excessDb[120];
};

struct ComplexValue
{
    double re, im;
    std::complex<double> value() const { return { re, im }; }
};

struct ComponentCase
{
    int ground;
    double r1, hs, hl, hz;
    ComplexValue w, f, q;
};

struct FaddeevaCase
{
    ComplexValue z, w;
};

#include "GroundReference.inc"
} // namespace groundReference
