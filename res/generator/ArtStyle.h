#pragma once
// The look shared by every picture: colours and the metal, face and glass treatments.
#include <cstdint>

#include "res/generator/Canvas.h"
#include "res/generator/Shapes.h"

inline constexpr Colour ORANGE = Rgb(247, 148, 30);
inline constexpr Colour BUTTON_BAR = Rgb(132, 132, 132);
// Edges of overlays are blended against this tone, close to the average of the brushed
// metal they are drawn over, so no dark or light fringe shows against it.
inline constexpr Colour NEUTRAL_METAL = Rgb(146, 148, 151);
// The Home screen's page (the key colour, never used exactly in an opaque picture).
inline constexpr Colour PAGE_GREY = Rgb(99, 99, 100);

// A metal surface lit from the upper left: brightness by the direction of the surface
// normal (angle around a centre), with fine circular streaks.
Colour SpunMetal(float x, float y, float cx, float cy, float base, float contrast, std::uint32_t seed);

// Paints a round dial's body: metal bezel from rOuter to rFace, recessed edge, dark face.
// Marks the whole disc opaque.
void PaintDialBody(Canvas& canvas, float cx, float cy, float rOuter, float rFace, float s,
                   Colour faceCentre, Colour faceEdge, std::uint32_t seed);

// A faint reflection over the upper part of a round face.
void PaintGlass(Canvas& canvas, float cx, float cy, float rFace);

// A screw head in a bezel.
void PaintScrew(Canvas& canvas, float x, float y, float r, double slotPhi, std::uint32_t seed);

// A radial mark between two radii along the gauge direction phi (degrees).
void PaintRadialMark(Canvas& canvas, float cx, float cy, double phi, double rInner, double rOuter,
                     float halfWidth, Colour colour);
