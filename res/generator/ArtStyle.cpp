/*
 * Paints the parts that dials have in common: spun metal, the dial body, glass, screws and radial
 * marks. Each painter draws straight onto the canvas over what is there, so the order of calls is
 * the stacking order: the body first, then marks, and the glass after whatever it should shine on.
 * Shading is computed per point from its offset to the part's centre, with light from the upper
 * left.
 */
#include "res/generator/ArtStyle.h"

#include <numbers>

#include "res/generator/Noise.h"

Colour SpunMetal(float x, float y, float cx, float cy, float base, float contrast, std::uint32_t seed)
{
    const float dx = x - cx, dy = y - cy;
    // The floor avoids dividing by zero at the very centre, where light then comes out as 0.
    const float r = std::max(std::hypot(dx, dy), 1e-3f);
    // The cosine of the angle to the upper left: an offset of (-10, -10) gives 1, (10, 10) gives
    // -1 and (10, -10) gives 0.
    const float light = -(dx + dy) / (r * std::numbers::sqrt2_v<float>); // lit from upper left
    const float angle = std::atan2(dy, dx) * 180 / std::numbers::pi_v<float> + 180;
    // Lathe marks: rings by radius, with a slow shimmer around the circle.
    const float rings = LatticeNoise(seed, static_cast<std::int32_t>(r * 3)) * 5.0f;
    const float shimmer = SmoothNoise1(seed + 1, angle, 9.0f) * 4.0f;
    const float v = base + contrast * light + rings + shimmer;
    return {v - 2, v, v + 3};
}

void PaintDialBody(Canvas& canvas, float cx, float cy, float rOuter, float rFace, float s,
                   Colour faceCentre, Colour faceEdge, std::uint32_t seed)
{
    canvas.MarkOpaque(Disc{cx, cy, rOuter});
    canvas.Fill(Disc{cx, cy, rOuter},
                [&](float x, float y) { return SpunMetal(x, y, cx, cy, 168, 58, seed); });
    // A dark line where the bezel meets the surface around it.
    canvas.Fill(Ring{cx, cy, rOuter - 0.9f * s, rOuter}, Rgb(52, 53, 56), 0.75f);
    // The bezel's inner slope faces the other way, so its light is reversed.
    const float slope = std::max(1.2f * s, (rOuter - rFace) * 0.35f);
    canvas.Fill(Ring{cx, cy, rFace, rFace + slope},
                [&](float x, float y) { return SpunMetal(x, y, cx, cy, 122, -52, seed + 7); });
    canvas.Fill(Disc{cx, cy, rFace}, [&](float x, float y) {
        // Squared below, so halfway to the rim the weight is only 0.25 and the change gathers near
        // the edge.
        const float t = std::min(std::hypot(x - cx, y - cy) / rFace, 1.0f);
        return Mix(faceCentre, faceEdge, t * t);
    });
    // The bezel throws a soft shadow onto the face's rim.
    const float shadow = 2.6f * s;
    canvas.Transform(Disc{cx, cy, rFace}.Bounds(), [&](int px, int py, Colour c) {
        const float d = std::hypot(px + 0.5f - cx, py + 0.5f - cy);
        if (d >= rFace || d < rFace - shadow)
            return c;
        // Runs from 0 at the shadow's inner edge to 1 at the rim. With s = 1 the shadow is 2.6
        // wide; 1.3 inside the rim t is 0.5 and the colour is scaled by 0.8625.
        const float t = 1 - (rFace - d) / shadow;
        return Scale(c, 1 - 0.55f * t * t);
    });
}

void PaintGlass(Canvas& canvas, float cx, float cy, float rFace)
{
    // An elliptical sheen high on the face, brightest at its top edge.
    canvas.Transform(Disc{cx, cy, rFace}.Bounds(), [&](int px, int py, Colour c) {
        const float x = px + 0.5f - cx, y = py + 0.5f - cy;
        if (std::hypot(x, y) > rFace - 1)
            return c;
        // The ellipse reaches from the top of the face to 0.16 rFace below its centre.
        const float ex = x / (rFace * 0.92f), ey = (y + rFace * 0.42f) / (rFace * 0.58f);
        const float e = ex * ex + ey * ey;
        if (e >= 1)
            return c;
        const float strength = (1 - e) * 0.07f * std::clamp(0.2f - y / rFace, 0.0f, 1.0f);
        return Mix(c, Rgb(255, 255, 255), strength);
    });
}

void PaintScrew(Canvas& canvas, float x, float y, float r, double slotPhi, std::uint32_t seed)
{
    canvas.Fill(Disc{x, y + r * 0.15f, r * 1.12f}, Rgb(40, 41, 43), 0.45f); // seat shadow
    canvas.Fill(Disc{x, y, r}, [&](float px, float py) {
        // Domed head: light from the upper left.
        const float lx = (px - x) / r, ly = (py - y) / r;
        // Gives 190 in the middle, about 219 at the upper left rim and 81 at the lower right.
        const float v = 190 - 70 * (lx + ly) * 0.7f - 40 * (lx * lx + ly * ly);
        return Colour{v - 3, v, v + 2};
    });
    canvas.Fill(Ring{x, y, r - std::max(0.6f, r * 0.18f), r}, Rgb(70, 71, 74), 0.6f);
    const Direction d(slotPhi);
    const float h = r * 0.78f;
    // The minimum width takes over below a radius of about 2.8, so the slot of a tiny screw still
    // shows.
    canvas.Fill(Capsule{x - d.dx * h, y - d.dy * h, x + d.dx * h, y + d.dy * h, std::max(0.45f, r * 0.16f)},
                Rgb(48, 48, 50));
    (void)seed;
}

void PaintRadialMark(Canvas& canvas, float cx, float cy, double phi, double rInner, double rOuter,
                     float halfWidth, Colour colour)
{
    const Direction d(phi);
    canvas.Fill(Bar{cx + d.dx * static_cast<float>(rInner), cy + d.dy * static_cast<float>(rInner),
                    cx + d.dx * static_cast<float>(rOuter), cy + d.dy * static_cast<float>(rOuter),
                    halfWidth},
                colour);
}
