#pragma once

// Where the ground reflection travels: the image source below the ground gives the reflected
// path from the direct distance and the two heights above a flat ground.
// Pure function: safe on any thread.
namespace farsound
{
struct GroundPath
{
    double direct;       // source to listener, m (the distance asked for)
    double reflected;    // source to ground to listener, m; never shorter than direct
    double horizontal;   // along the ground, m
    double sourceHeight; // m, as placed (see groundPath)
    double grazingSine;  // sine of the reflected ray's angle to the ground, 0..1 (the cosine of the angle of incidence)
};

// Distances and heights in metres; negative or non-finite values count as 0. The direct
// distance stays as given: one shorter than the heights' difference puts the source straight
// above or below the listener at that distance (no horizontal distance), the listener staying
// at its height. Both heights 0: the reflected path is the direct one, at grazing incidence.
GroundPath groundPath (double directDistance, double sourceHeight, double listenerHeight) noexcept;

// Amplitude of the reflected path relative to the direct one for spherical spreading: r1 / r2
// (1 when both are 0).
double sphericalSpreadingRatio (const GroundPath& path) noexcept;
} // namespace farsound
