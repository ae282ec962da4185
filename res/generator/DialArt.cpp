/*
 * Paints the round instrument dials without their needles. A painter starts from a neutral metal
 * canvas, lets PaintDialBody draw the bezel and face and mark the disc opaque, then adds scales
 * and lettering, and lays the glass over them last. Angles follow one convention: 0 points down,
 * 90 right and 180 up, so a scale running clockwise has falling angles. Radii come from the size
 * or from the shared geometry header, and s multiplies the fine measurements.
 */
#include "res/generator/DialArt.h"

#include <string>

#include "res/ArtworkGeometry.h"
#include "res/generator/ArtStyle.h"
#include "res/generator/Noise.h"
#include "res/generator/TextPainter.h"

namespace {

constexpr Colour FACE_CENTRE = Rgb(40, 42, 46);
constexpr Colour FACE_EDGE = Rgb(13, 14, 16);
constexpr Colour DIM_ORANGE = Rgb(120, 74, 20);

// The centre every needle turns around: the middle of pixel (size / 2, size / 2).
float Centre(int size) { return static_cast<float>(size / 2) + 0.5f; }

// A started dial together with the measurements its painter still needs.
struct SmallDial {
    Canvas canvas;
    // Serves as both x and y of the centre, as the dial is square.
    float c;
    float rOuter;
    float rFace;
};

SmallDial StartSmallDial(int size, int s, std::uint32_t seed)
{
    // The centre lies half a pixel past the middle on even sizes, and the radius allows for it: at
    // size 100 the centre is 50.5 and the radius 49, so the rim ends at 99.5 and its soft edge
    // still fits.
    SmallDial dial{Canvas(size, size, NEUTRAL_METAL), Centre(size), size / 2.0f - 1.0f, 0};
    dial.rFace = dial.rOuter - 4.0f * s;
    PaintDialBody(dial.canvas, dial.c, dial.c, dial.rOuter, dial.rFace, static_cast<float>(s), FACE_CENTRE,
                  FACE_EDGE, seed);
    return dial;
}

TextStyle DialDigits(int s) { return {s == 1 ? 8 : 14, s == 1}; }

// Two linear pieces: 1.82 degrees per unit up to 80 and half of that above, which gives low speeds
// more room. They meet at 80, where 1.82 * 80 = 145.6. Zero lies at -16.8, just left of the
// bottom, 80 at -162.4 and 260 at -326.2. A needle drawn over this dial has to follow the same
// mapping to agree with the marks.
double SpeedometerPhi(double v)
{
    const double g = v > 80 ? -145.6 - (v - 80) * 0.91 : -1.82 * v;
    return g - 16.8;
}

} // namespace

Canvas PaintSpeedometerDial(int size, int s)
{
    SmallDial dial = StartSmallDial(size, s, 11);
    const MarkBand band = SmallDialMarkBand(s);
    const float fs = static_cast<float>(s);
    // The scale's track: a thin arc through the inner ends of the marks.
    dial.canvas.Fill(ArcBand{dial.c, dial.c, static_cast<float>(band.outer) - 0.4f * fs, 0.45f * fs,
                             SpeedometerPhi(260), SpeedometerPhi(0)},
                     DIM_ORANGE);
    for (int v : SPEEDOMETER_MARKS) {
        // Every other mark carries its number; the small dial has room for every fourth.
        const bool major = v <= 80 ? v % 20 == 0 : v % 40 == 0;
        // Long marks are 36.4 degrees apart on both pieces, since 20 * 1.82 equals 40 * 0.91.
        // Scale 1 labels every second one, so 60 and 120 have long marks there but no number.
        const bool labelled = s == 1 ? (v <= 80 ? v % 40 == 0 : v % 80 == 0) : major;
        const double inner = major ? band.inner : band.inner + 1.6 * s;
        PaintRadialMark(dial.canvas, dial.c, dial.c, SpeedometerPhi(v), inner, band.outer,
                        major ? 0.75f * fs : 0.55f * fs, ORANGE);
        if (labelled) {
            const Direction d(SpeedometerPhi(v));
            // Label radius and text size are chosen per scale, not multiplied by s: scales other
            // than 1 all take the second value, so a further scale needs its own numbers here.
            const float r = s == 1 ? 16.5f : 37.0f;
            DrawTextCentred(dial.canvas, std::to_wstring(v), {s == 1 ? 8 : 12, true}, dial.c + d.dx * r,
                            dial.c + d.dy * r, ORANGE);
        }
    }
    PaintGlass(dial.canvas, dial.c, dial.c, dial.rFace);
    // A member is not moved implicitly on return; without std::move the whole pixel buffers would
    // be copied.
    return std::move(dial.canvas);
}

Canvas PaintAltimeterDial(int size, int s)
{
    SmallDial dial = StartSmallDial(size, s, 23);
    const MarkBand band = SmallDialMarkBand(s);
    const float fs = static_cast<float>(s);
    for (int k = 0; k < 10; ++k) {
        // Zero is at the top and digits run clockwise in steps of 36 degrees: 1 is at 144, 5 at 0
        // (the bottom) and 9 at -144. The short mark after 9, at -162, falls halfway back to zero.
        const double phi = 180 - 36.0 * k;
        PaintRadialMark(dial.canvas, dial.c, dial.c, phi, band.inner, band.outer, 0.75f * fs, ORANGE);
        // A short mark halfway to the next digit.
        PaintRadialMark(dial.canvas, dial.c, dial.c, phi - 18, band.inner + 1.8 * s, band.outer, 0.5f * fs,
                        DIM_ORANGE);
        const Direction d(phi);
        const float r = s == 1 ? 17.5f : 37.0f;
        DrawTextCentred(dial.canvas, std::to_wstring(k), DialDigits(s), dial.c + d.dx * r, dial.c + d.dy * r,
                        ORANGE);
    }
    DrawTextCentred(dial.canvas, L"ALT", {s == 1 ? 7 : 13, true}, dial.c, dial.c + 9.5f * fs, ORANGE);
    PaintGlass(dial.canvas, dial.c, dial.c, dial.rFace);
    return std::move(dial.canvas);
}

Canvas PaintFixDial(int size, int s, bool fixLamp)
{
    SmallDial dial = StartSmallDial(size, s, 37);
    const float fs = static_cast<float>(s);
    // The satellite scale is built around this lower point, while the body, title, lamp and glass
    // stay on the dial's centre. Marks, arc and labels must all use px and py to fit the needle.
    const float px = dial.c, py = dial.c + 5.0f * fs; // the satellites needle's pivot
    const MarkBand band = FixArcMarkBand(s);
    // Rises with n, unlike the other scales: 0 gives -59.5 at the lower left, 12 gives 47.3 at the
    // lower right, and the scale passes through the bottom between them. That is why the arc below
    // runs from phiOf(0) to phiOf(12), while the speedometer's starts at its highest value.
    auto phiOf = [](double n) { return 180 - (239.5 - 8.9 * n); };
    dial.canvas.Fill(ArcBand{px, py, static_cast<float>(band.outer) - 0.4f * fs, 0.45f * fs, phiOf(0), phiOf(12)},
                     ORANGE);
    for (int n = 0; n <= 12; ++n) {
        const bool major = n % 3 == 0;
        PaintRadialMark(dial.canvas, px, py, phiOf(n), major ? band.inner : band.inner + 1.5 * s, band.outer,
                        major ? 0.7f * fs : 0.5f * fs, ORANGE);
        const bool labelled = n % 6 == 0;
        if (labelled) {
            const Direction d(phiOf(n));
            const float r = s == 1 ? 12.5f : 26.0f;
            DrawTextCentred(dial.canvas, std::to_wstring(n), {s == 1 ? 7 : 11, true}, px + d.dx * r,
                            py + d.dy * r, ORANGE);
        }
    }
    DrawTextCentred(dial.canvas, L"GPS FIX", {s == 1 ? 7 : 12, true}, dial.c, dial.c - 5.5f * fs, ORANGE);

    // The lamp: a lens in a dark metal ring, lit from inside.
    const float lx = dial.c, ly = dial.c - 16.0f * fs, lr = 4.2f * fs;
    const Colour hot = fixLamp ? Rgb(170, 255, 150) : Rgb(255, 170, 140);
    const Colour lit = fixLamp ? Rgb(40, 215, 60) : Rgb(225, 35, 25);
    const Colour deep = fixLamp ? Rgb(8, 90, 20) : Rgb(95, 10, 8);
    // The dark disc shows through between the lens, which ends at lr, and the ring, which begins
    // 0.5 * fs further out.
    dial.canvas.Fill(Disc{lx, ly, lr + 1.4f * fs}, Rgb(28, 29, 31));
    dial.canvas.Fill(Ring{lx, ly, lr + 0.5f * fs, lr + 1.4f * fs},
                     [&](float x, float y) { return SpunMetal(x, y, lx, ly, 120, 45, 5); });
    // The glow is centred a little above the lamp's middle. Both halves of the ramp give lit at t
    // = 0.5, so there is no visible step. The clamp is needed at the lower rim, where the distance
    // reaches 5.0 / 4.2 = 1.19 lens radii and would run past deep.
    dial.canvas.Fill(Disc{lx, ly, lr}, [&](float x, float y) {
        const float t = std::min(std::hypot(x - lx, y - (ly - 0.8f * fs)) / lr, 1.0f);
        return t < 0.5f ? Mix(hot, lit, t * 2) : Mix(lit, deep, (t - 0.5f) * 2);
    });
    dial.canvas.Fill(Disc{lx - 1.4f * fs, ly - 1.5f * fs, 1.0f * fs}, Rgb(255, 255, 255), 0.55f);
    PaintGlass(dial.canvas, dial.c, dial.c, dial.rFace);
    return std::move(dial.canvas);
}

Canvas PaintCompassDial(int size, int s)
{
    const float fs = static_cast<float>(s);
    const float c = Centre(size);
    const float rOuter = size / 2.0f - 1.0f;
    const float rFace = rOuter - 9.0f * fs;
    Canvas canvas(size, size, NEUTRAL_METAL);
    PaintDialBody(canvas, c, c, rOuter, rFace, fs, FACE_CENTRE, FACE_EDGE, 101);
    // Four screws hold the bezel, between the compass points.
    for (int i = 0; i < 4; ++i) {
        const Direction d(45 + 90 * i);
        const float r = (rOuter + rFace) / 2 + 0.3f * fs;
        // The slot angle changes by 37 degrees per screw, so the four do not look like copies of
        // each other.
        PaintScrew(canvas, c + d.dx * r, c + d.dy * r, 2.7f * fs, 30 + 37 * i, 7);
    }
    // Degree marks: every 5 degrees, longer every 10, longest at the eight points.
    for (int deg = 0; deg < 360; deg += 5) {
        // Turns a clockwise bearing into a gauge direction: north, 0, becomes 180 (up) and east
        // stays at 90. The order of the tests below matters, as 90 is a multiple of both 45 and 10
        // and has to get the longest mark.
        const double phi = 180 - deg;
        const float outer = rFace - 1.5f * fs;
        if (deg % 45 == 0)
            PaintRadialMark(canvas, c, c, phi, outer - 7.0f * fs, outer, 0.85f * fs, ORANGE);
        else if (deg % 10 == 0)
            PaintRadialMark(canvas, c, c, phi, outer - 4.0f * fs, outer, 0.55f * fs, ORANGE);
        else
            PaintRadialMark(canvas, c, c, phi, outer - 2.2f * fs, outer, 0.45f * fs, DIM_ORANGE);
    }
    const wchar_t* points[] = {L"N", L"NE", L"E", L"SE", L"S", L"SW", L"W", L"NW"};
    for (int i = 0; i < 8; ++i) {
        const bool cardinal = i % 2 == 0;
        const Direction d(180 - 45.0 * i);
        const float r = rFace - (cardinal ? 17.5f : 16.5f) * fs;
        const TextStyle style = cardinal ? TextStyle{15 * s, true} : TextStyle{10 * s, true};
        DrawTextCentred(canvas, points[i], style, c + d.dx * r, c + d.dy * r, ORANGE);
    }
    // A faint eight-point rose under the needle, each point lit on one side.
    for (int i = 0; i < 8; ++i) {
        const double phi = 180 - 45.0 * i;
        const Direction tip(phi), left(phi + 90), right(phi - 90);
        // Each point is two triangles sharing the edge from tip to centre, the lighter one on the
        // phi + 90 side. The four main points are longer and wider than those between them.
        const float length = (i % 2 == 0 ? 46.0f : 30.0f) * fs, half = (i % 2 == 0 ? 6.0f : 4.5f) * fs;
        const float tx = c + tip.dx * length, ty = c + tip.dy * length;
        canvas.Fill(ConvexPolygon<3>{{tx, ty, c + left.dx * half, c + left.dy * half, c, c}}, Rgb(70, 72, 77), 0.55f);
        canvas.Fill(ConvexPolygon<3>{{tx, ty, c, c, c + right.dx * half, c + right.dy * half}}, Rgb(46, 48, 52), 0.55f);
    }
    // A fine inner ring around the needle's hub.
    canvas.Fill(Ring{c, c, 24.0f * fs - 0.4f * fs, 24.0f * fs + 0.4f * fs}, DIM_ORANGE, 0.8f);
    PaintGlass(canvas, c, c, rFace);
    return canvas;
}

Canvas PaintSkyPlotDial(int size, int s)
{
    const float fs = static_cast<float>(s);
    const float c = Centre(size);
    const float rOuter = size / 2.0f - 1.0f;
    const float rFace = rOuter - 3.5f * fs;
    // Taken from the shared geometry, not from rFace, so that the painted horizon matches whatever
    // else is placed with that radius.
    const float horizon = static_cast<float>(SkyPlotHorizonRadius(s));
    Canvas canvas(size, size, NEUTRAL_METAL);
    PaintDialBody(canvas, c, c, rOuter, rFace, fs, Rgb(17, 24, 38), Rgb(5, 7, 13), 202);

    // Stars: a seeded scatter, denser toward the horizon's glow, faint enough not to be taken
    // for satellites.
    const int stars = static_cast<int>(0.007f * rFace * rFace);
    for (int i = 0; i < stars; ++i) {
        // The last argument separates a star's properties: 0 and 1 give its position, 2 its
        // brightness and 3 its tint. Reusing a number would tie two of them together.
        const float u = (LatticeNoise(77, i, 0) + 1) / 2, v = (LatticeNoise(77, i, 1) + 1) / 2;
        // The square root spreads stars evenly by area. A quarter of the disc lies within half its
        // radius, so u = 0.25 has to map to one half; using u directly would crowd the centre.
        const float r = std::sqrt(u) * (rFace - 2.0f * fs);
        const Direction d(v * 360.0);
        const float bright = (LatticeNoise(77, i, 2) + 1) / 2;
        const float radius = (0.35f + 0.55f * bright * bright) * fs;
        const Colour tint = Mix(Rgb(170, 190, 255), Rgb(255, 240, 215), (LatticeNoise(77, i, 3) + 1) / 2);
        canvas.Fill(Disc{c + d.dx * r, c + d.dy * r, radius}, tint, 0.2f + 0.45f * bright);
        if (bright > 0.9f)
            canvas.Fill(Disc{c + d.dx * r, c + d.dy * r, radius * 2.6f}, tint, 0.10f);
    }

    // The dashed ring at 45 degrees of elevation.
    const float inner = horizon / 2;
    // 36 dashes of 5 degrees with gaps of the same length, at half the horizon radius: elevation
    // runs linearly from 90 at the centre to 0 at the horizon.
    for (int i = 0; i < 36; ++i)
        canvas.Fill(ArcBand{c, c, inner, 0.5f * fs, i * 10.0 + 1.5, i * 10.0 + 6.5}, DIM_ORANGE);
    // Ticks every 45 degrees, inward from the horizon.
    for (int i = 0; i < 8; ++i)
        PaintRadialMark(canvas, c, c, 180 - 45.0 * i, horizon - (i % 2 == 0 ? 7.0f : 5.0f) * fs, horizon,
                        (i % 2 == 0 ? 0.8f : 0.6f) * fs, ORANGE);
    // Drawn after the ticks, so that it covers their outer ends.
    canvas.Fill(Ring{c, c, horizon - 0.75f * fs, horizon + 0.75f * fs}, ORANGE);
    // Centred 14.5 units inside the horizon, which leaves it clear of the 7-unit tick at north.
    DrawTextCentred(canvas, L"N", {12 * s, true}, c, c - horizon + 14.5f * fs, ORANGE);
    PaintGlass(canvas, c, c, rFace);
    return canvas;
}
