/*
 * Paints the brushed background, the logo plate, the information panel and the application icon.
 * BrushedMetal supplies the texture for the first two, while the icon's two versions share
 * PaintIconDial. Pictures are built from back to front, so the order of the fills decides what
 * stays visible. The logo and the panel multiply their measurements by s; the icon takes its
 * proportions from its size.
 */
#include "res/generator/HomeArt.h"

#include <string>

#include "res/generator/ArtStyle.h"
#include "res/generator/Noise.h"
#include "res/generator/TextPainter.h"

#ifndef KELVANE_VERSION
// Used when the build defines no version of its own. A replacement must also be a narrow string
// literal, because the panel builds a std::string from it.
#define KELVANE_VERSION "0.1.0"
#endif

namespace {

// Brushed metal: long fine horizontal streaks on a grey, lit a little from above the middle.
Colour BrushedMetal(float x, float y, float width, float height, float base, std::uint32_t seed)
{
    const auto row = static_cast<std::int32_t>(std::floor(y));
    const float rowShade = LatticeNoise(seed, row, 1) * 3.2f;
    // Noise stretched along x, with a long and a short wavelength. The random shift per row keeps
    // neighbouring rows from lining up, which would show as vertical bands.
    const float streak = SmoothNoise1(seed + 1, x + LatticeNoise(seed, row, 2) * 500, 60.0f, row) * 5.0f +
                         SmoothNoise1(seed + 2, x + LatticeNoise(seed, row, 3) * 500, 14.0f, row) * 2.5f;
    const float grain = LatticeNoise(seed + 3, static_cast<std::int32_t>(x), row) * 1.6f;
    const float nx = (x - width * 0.5f) / width, ny = (y - height * 0.3f) / height;
    // Brightness is highest at the middle of the width and 30% down. In a bottom corner nx is 0.5
    // and ny 0.7, so the factor is 1 - 0.48 * 0.74 = 0.645.
    const float falloff = 1.0f - 0.30f * (nx * nx + ny * ny) * 1.6f;
    const float v = (base + rowShade + streak + grain) * falloff;
    return {v - 2.0f, v, v + 3.0f};
}

} // namespace

Canvas PaintBackground(int width, int height)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Canvas canvas(width, height, NEUTRAL_METAL);
    // Replaces every pixel, so the canvas's initial colour does not show in the result.
    canvas.Transform({0, 0, width, height}, [&](int x, int y, Colour) {
        return BrushedMetal(x + 0.5f, y + 0.5f, w, h, 160, 4242);
    });
    return canvas;
}

Canvas PaintProductLogo(int width, int height, int s)
{
    const float fs = static_cast<float>(s);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Canvas canvas(width, height, PAGE_GREY);
    const RoundRect plate{1.0f * fs, 1.0f * fs, w - 1.0f * fs, h - 1.0f * fs, 10.0f * fs};
    canvas.Fill(RoundRect{plate.x0, plate.y0 + 1.5f * fs, plate.x1, plate.y1 + 1.0f * fs, plate.radius},
                Rgb(60, 60, 62), 0.6f);
    // Dividing by fs evaluates the texture in unscaled units: at scale 2 the streaks are two
    // pixels thick and look the same relative to the plate, instead of twice as fine.
    canvas.Fill(plate, [&](float x, float y) { return BrushedMetal(x / fs, y / fs, w / fs, h / fs, 168, 99); });
    canvas.Fill(RoundRectFrame{plate, 1.0f * fs}, Rgb(70, 71, 74), 0.7f);
    const float inset = 6.0f * fs;
    const RoundRect panel{inset, inset, w - inset, h - inset, 6.0f * fs};
    canvas.Fill(panel, [&](float, float y) { return Mix(Rgb(38, 40, 44), Rgb(14, 15, 17), (y - inset) / (h - 2 * inset)); });
    canvas.Fill(RoundRectFrame{panel, 1.2f * fs}, Rgb(0, 0, 0), 0.5f);

    // The emblem: a small dial with the needle on north-east.
    const float ex = 40.0f * fs, ey = h / 2;
    canvas.Fill(Disc{ex, ey, 25.0f * fs}, [&](float x, float y) { return SpunMetal(x, y, ex, ey, 170, 55, 3); });
    canvas.Fill(Disc{ex, ey, 21.0f * fs}, [&](float x, float y) {
        return Mix(Rgb(40, 42, 46), Rgb(12, 13, 15), std::hypot(x - ex, y - ey) / (21.0f * fs));
    });
    for (int i = 0; i < 8; ++i)
        PaintRadialMark(canvas, ex, ey, 45.0 * i, (i % 2 == 0 ? 14.5f : 16.5f) * fs, 19.5f * fs, 0.8f * fs, ORANGE);
    // 135 lies halfway between right (90) and up (180). The side direction must stay at a right
    // angle to the tip, or the needle's base would be skewed.
    const Direction tip(135), side(45);
    const float L = 13.0f * fs, b = 3.2f * fs;
    canvas.Fill(ConvexPolygon<3>{{ex + tip.dx * L, ey + tip.dy * L, ex + side.dx * b, ey + side.dy * b, ex - side.dx * b,
                                  ey - side.dy * b}},
                ORANGE);
    // The same base with the tip negated gives the needle's opposite half; the hub drawn next
    // covers the joint.
    canvas.Fill(ConvexPolygon<3>{{ex - tip.dx * L, ey - tip.dy * L, ex + side.dx * b, ey + side.dy * b, ex - side.dx * b,
                                  ey - side.dy * b}},
                Rgb(170, 172, 176));
    canvas.Fill(Disc{ex, ey, 2.6f * fs}, Rgb(30, 31, 33));

    // The wordmark with a thin rule and the product line under it.
    const float textX = 76.0f * fs, textRight = w - 14.0f * fs;
    const float mid = (textX + textRight) / 2;
    // The shadow has to come before the orange text, which then covers all but its lower right
    // edge.
    DrawTextCentred(canvas, L"Kelvane", {30 * s, true}, mid + 0.8f * fs, 44.0f * fs + 1.2f * fs, Rgb(0, 0, 0), 0.6f);
    DrawTextCentred(canvas, L"Kelvane", {30 * s, true}, mid, 44.0f * fs, ORANGE);
    canvas.Fill(Bar{textX, 62.5f * fs, textRight, 62.5f * fs, 0.5f * fs}, Rgb(150, 92, 26));
    DrawTextCentred(canvas, L"G P S   D A S H B O A R D", {9 * s, true}, mid, 72.0f * fs, Rgb(200, 202, 206));
    return canvas;
}

Canvas PaintInformationPanel(int width, int height, int s)
{
    const float fs = static_cast<float>(s);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Canvas canvas(width, height, PAGE_GREY);
    canvas.Transform({0, 0, width, height}, [&](int, int y, Colour) {
        return Mix(Rgb(82, 84, 88), Rgb(62, 64, 68), (y + 0.5f) / h);
    });
    canvas.Fill(Bar{0, 0.5f * fs, w, 0.5f * fs, 0.5f * fs}, Rgb(130, 132, 136));
    canvas.Fill(Bar{0, h - 0.5f * fs, w, h - 0.5f * fs, 0.5f * fs}, Rgb(40, 41, 44));
    canvas.Fill(Bar{10.0f * fs, 27.0f * fs, w - 10.0f * fs, 27.0f * fs, 0.5f * fs}, Rgb(247, 148, 30), 0.8f);

    const int x = 10 * s;
    DrawTextAt(canvas, L"Kelvane GPS Dashboard", {15 * s, true}, x, 8 * s, Rgb(245, 245, 247));
    const std::string versionNumber = KELVANE_VERSION;
    // Widens char by char, which is right for plain ASCII such as digits and dots but not for
    // multi-byte text.
    const std::wstring version = L"Version " + std::wstring(versionNumber.begin(), versionNumber.end());
    const wchar_t* lines[] = {L"Satellites in view, position, heading,", L"speed, altitude and fix at a glance.",
                              L"Reads gpsd or an NMEA 0183 receiver."};
    // Below the rule at 27 * s. The three lines start at 33, 48 and 63 times s, which leaves y at
    // 78 and puts the version at 83; a further line pushes the version down by 15.
    int y = 33 * s;
    for (const wchar_t* line : lines) {
        DrawTextAt(canvas, line, {12 * s, false}, x, y, Rgb(226, 227, 230));
        y += 15 * s;
    }
    DrawTextAt(canvas, version, {11 * s, false}, x, y + 5 * s, Rgb(190, 192, 196));
    return canvas;
}

namespace {

// The icon's dial, its rim the outermost thing drawn, marked as the opaque area.
void PaintIconDial(Canvas& canvas, int size)
{
    const float w = static_cast<float>(size);
    const float u = w / 64.0f;
    const float c = w / 2;
    // Must be the same disc as the metal fill below, because ToRgba divides by this coverage to
    // recover the rim's colour. A half-covered pixel with 175 painted over 48 holds 111.5, and 48
    // + 63.5 / 0.5 gives 175 back.
    canvas.MarkOpaque(Disc{c, c, 29.0f * u});
    canvas.Fill(Disc{c, c, 29.0f * u}, [&](float x, float y) { return SpunMetal(x, y, c, c, 175, 60, 1); });
    canvas.Fill(Disc{c, c, 24.0f * u}, [&](float x, float y) {
        return Mix(Rgb(42, 44, 48), Rgb(12, 13, 15), std::hypot(x - c, y - c) / (24.0f * u));
    });
    for (int i = 0; i < 12; ++i)
        PaintRadialMark(canvas, c, c, 30.0 * i, (i % 3 == 0 ? 16.0f : 19.0f) * u, 22.0f * u, 1.1f * u, ORANGE);
    // The needle points 30 degrees to the right of straight up, with the side direction again at a
    // right angle to it.
    const Direction tip(150), side(60);
    canvas.Fill(ConvexPolygon<3>{{c + tip.dx * 17 * u, c + tip.dy * 17 * u, c + side.dx * 3.5f * u, c + side.dy * 3.5f * u,
                                  c - side.dx * 3.5f * u, c - side.dy * 3.5f * u}},
                ORANGE);
    canvas.Fill(Disc{c, c, 3.0f * u}, Rgb(200, 202, 206));
}

constexpr Colour ICON_SQUARE = Rgb(48, 50, 54);

} // namespace

Canvas PaintApplicationIcon(int size)
{
    const float w = static_cast<float>(size);
    Canvas canvas(size, size, ICON_SQUARE);
    // The opaque version puts the dial on a shaded square, which replaces the plain fill
    // completely.
    canvas.Transform({0, 0, size, size}, [&](int, int y, Colour) { return Mix(Rgb(70, 72, 76), Rgb(30, 31, 34), y / w); });
    PaintIconDial(canvas, size);
    return canvas;
}

std::vector<std::uint8_t> PaintApplicationIconRgba(int size)
{
    // The fill has to be one plain colour, and the same one that is handed to ToRgba; over a
    // gradient the rim could not be separated from its background. Pixels outside the disc come
    // out fully transparent.
    Canvas canvas(size, size, ICON_SQUARE);
    PaintIconDial(canvas, size);
    return canvas.ToRgba(ICON_SQUARE);
}
