#include "res/generator/ButtonArt.h"

#include <string>

#include "res/generator/ArtStyle.h"
#include "res/generator/TextPainter.h"

namespace {

constexpr Colour CAPTION = Rgb(236, 236, 238);

const wchar_t* Caption(ButtonIcon icon)
{
    switch (icon) {
    case ButtonIcon::BackArrow: return L"Back";
    case ButtonIcon::ConcentricCircles: return L"Satellite View";
    case ButtonIcon::ThreeBars: return L"Detail View";
    case ButtonIcon::DishAntenna: return L"Home";
    }
    return L"";
}

// Icons are drawn in a box of 48 units scaled by u, centred on (cx, cy).
void PaintIcon(Canvas& canvas, ButtonIcon icon, float cx, float cy, float u)
{
    switch (icon) {
    case ButtonIcon::BackArrow: {
        canvas.Fill(Capsule{cx - 4 * u, cy, cx + 9 * u, cy, 2.1f * u}, ORANGE);
        canvas.Fill(ConvexPolygon<3>{{cx - 11 * u, cy, cx - 2 * u, cy - 8 * u, cx - 2 * u, cy + 8 * u}}, ORANGE);
        break;
    }
    case ButtonIcon::ConcentricCircles: {
        canvas.Fill(Ring{cx, cy, 9.0f * u, 10.6f * u}, ORANGE);
        canvas.Fill(Ring{cx, cy, 5.0f * u, 6.6f * u}, ORANGE);
        canvas.Fill(Disc{cx, cy, 2.2f * u}, ORANGE);
        break;
    }
    case ButtonIcon::ThreeBars: {
        for (int i = -1; i <= 1; ++i)
            canvas.Fill(RoundRect{cx - 10 * u, cy + i * 6.5f * u - 1.9f * u, cx + 10 * u, cy + i * 6.5f * u + 1.9f * u,
                                  1.2f * u},
                        ORANGE);
        break;
    }
    case ButtonIcon::DishAntenna: {
        // A dish seen from the side, opening to the upper right, on a stand.
        const float dx = cx - 2 * u, dy = cy + 1 * u;
        canvas.Fill(ConvexPolygon<4>{{dx - 1.5f * u, dy + 2 * u, dx + 1.5f * u, dy + 2 * u, dx + 5 * u, cy + 10 * u,
                                      dx - 5 * u, cy + 10 * u}},
                    ORANGE);
        canvas.Fill(Difference<Disc, Disc>{Disc{dx, dy, 10 * u}, Disc{dx + 5.2f * u, dy - 5.2f * u, 10 * u}}, ORANGE);
        const float fx = dx + 6.5f * u, fy = dy - 6.5f * u;
        canvas.Fill(Capsule{dx + 1.0f * u, dy - 1.0f * u, fx, fy, 0.9f * u}, ORANGE);
        canvas.Fill(Disc{fx, fy, 1.8f * u}, ORANGE);
        canvas.Fill(ArcBand{fx, fy, 4.5f * u, 0.8f * u, 100, 170}, ORANGE);
        canvas.Fill(ArcBand{fx, fy, 7.5f * u, 0.8f * u, 100, 170}, ORANGE);
        break;
    }
    }
}

// Splits a caption into lines that fit the width, at the style's height or smaller.
void PaintCaption(Canvas& canvas, const std::wstring& text, float cx, float top, float maxWidth, int cell)
{
    const TextStyle oneLine{cell, true};
    if (TextInkWidth(text, oneLine) <= maxWidth) {
        DrawTextCentred(canvas, text, oneLine, cx, top + cell * 0.5f, CAPTION);
        return;
    }
    const std::size_t space = text.find(L' ');
    const std::wstring first = space == std::wstring::npos ? text : text.substr(0, space);
    const std::wstring second = space == std::wstring::npos ? L"" : text.substr(space + 1);
    int small = cell;
    while (small > 6 && (TextInkWidth(first, {small, true}) > maxWidth || TextInkWidth(second, {small, true}) > maxWidth))
        --small;
    const float line = small * 0.82f;
    DrawTextCentred(canvas, first, {small, true}, cx, top + line * 0.5f - 0.5f, CAPTION);
    DrawTextCentred(canvas, second, {small, true}, cx, top + line * 1.5f, CAPTION);
}

} // namespace

Canvas PaintButton(int size, ButtonIcon icon, ButtonState state)
{
    const float w = static_cast<float>(size);
    const float u = w / 48.0f;
    Canvas canvas(size, size, BUTTON_BAR);
    const RoundRect face{1.0f * u, 1.0f * u, w - 1.0f * u, w - 1.0f * u, 5.0f * u};
    canvas.Fill(RoundRect{face.x0 - 0.6f * u, face.y0, face.x1 + 0.6f * u, face.y1 + 0.9f * u, face.radius + 0.5f},
                Rgb(70, 70, 72), 0.8f);
    canvas.Fill(face, [&](float, float y) { return Mix(Rgb(84, 86, 90), Rgb(38, 39, 42), y / w); });
    canvas.Fill(RoundRectFrame{face, 1.0f * u}, Rgb(20, 20, 22), 0.7f);
    canvas.Fill(RoundRect{face.x0 + 1.5f * u, face.y0 + 1.2f * u, face.x1 - 1.5f * u, face.y0 + 2.0f * u, 0.4f * u},
                Rgb(255, 255, 255), 0.18f);

    const bool twoLines = TextInkWidth(Caption(icon), {static_cast<int>(9 * u), true}) > 42 * u;
    const float iconY = twoLines ? 17.0f * u : 19.0f * u;
    PaintIcon(canvas, icon, w / 2, iconY, u * (twoLines ? 0.9f : 1.0f));
    PaintCaption(canvas, Caption(icon), w / 2, twoLines ? 30.5f * u : 34.0f * u, 42 * u, static_cast<int>(9 * u));

    if (state == ButtonState::Selected)
        canvas.Fill(RoundRectFrame{RoundRect{face.x0 + 0.2f * u, face.y0 + 0.2f * u, face.x1 - 0.2f * u,
                                             face.y1 - 0.2f * u, face.radius},
                                   2.0f * u},
                    Rgb(255, 255, 255));
    if (state == ButtonState::Disabled)
        canvas.Transform({0, 0, size, size}, [](int, int, Colour c) {
            const float grey = (c.r + c.g + c.b) / 3;
            return Mix(Mix(c, Colour{grey, grey, grey}, 0.7f), BUTTON_BAR, 0.55f);
        });
    return canvas;
}
