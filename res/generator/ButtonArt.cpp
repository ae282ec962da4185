/*
 * Draws a square button from its pixel size, in layers: shadow, face, edge, highlight, caption,
 * icon and finally the state. Measurements are in units of 1/48 of the width, so one set of
 * numbers serves any size. The caption is laid out before the icon because its height decides how
 * much room the icon gets. The state comes last, since Selected adds a frame over the finished
 * button and Disabled recolours all of its pixels.
 */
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
        // The shaft starts 2 units inside the arrow head, whose base is at cx - 2u, so no seam
        // shows where the two join.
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
        // Cutting an equal disc, shifted to the upper right, out of the first leaves a crescent as
        // the bowl.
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

// The caption's lines and size: one line at the full size when it fits, else two lines
// (split at the space) at the largest size at which both fit.
struct CaptionLayout {
    std::wstring lines[2];
    // Lines in use: 1 or 2. With 1, the second string is empty and takes no height.
    int count;
    TextStyle style;
};

CaptionLayout LayOutCaption(const std::wstring& text, float maxWidth, int cell)
{
    if (TextInkWidth(text, {cell, true}) <= maxWidth)
        return {{text, L""}, 1, {cell, true}};
    const std::size_t space = text.find(L' ');
    // The npos test matters for text without a space: npos + 1 wraps to 0, and substr(0) would
    // repeat the whole text on the second line.
    CaptionLayout layout{{text.substr(0, space), space == std::wstring::npos ? L"" : text.substr(space + 1)}, 2,
                         {cell, true}};
    // Both lines share one size, so the wider one decides it. Shrinking stops at a cell of 6,
    // where the lines are kept even if they are still wider than maxWidth.
    while (layout.style.cellHeight > 6 && (TextInkWidth(layout.lines[0], layout.style) > maxWidth ||
                                           TextInkWidth(layout.lines[1], layout.style) > maxWidth))
        --layout.style.cellHeight;
    return layout;
}

// Caption ink height: capitals of the bold face are about 0.73 of the cell.
float CapHeight(TextStyle style) { return style.cellHeight * 0.73f; }

} // namespace

Canvas PaintButton(int size, ButtonIcon icon, ButtonState state)
{
    const float w = static_cast<float>(size);
    const float u = w / 48.0f;
    Canvas canvas(size, size, BUTTON_BAR);
    const RoundRect face{1.0f * u, 1.0f * u, w - 1.0f * u, w - 1.0f * u, 5.0f * u};
    // Slightly wider than the face and 0.9 units lower, so once the face is painted over it a dark
    // rim remains at the sides and bottom.
    canvas.Fill(RoundRect{face.x0 - 0.6f * u, face.y0, face.x1 + 0.6f * u, face.y1 + 0.9f * u, face.radius + 0.5f},
                Rgb(70, 70, 72), 0.8f);
    canvas.Fill(face, [&](float, float y) { return Mix(Rgb(84, 86, 90), Rgb(38, 39, 42), y / w); });
    canvas.Fill(RoundRectFrame{face, 1.0f * u}, Rgb(20, 20, 22), 0.7f);
    canvas.Fill(RoundRect{face.x0 + 1.5f * u, face.y0 + 1.2f * u, face.x1 - 1.5f * u, face.y0 + 2.0f * u, 0.4f * u},
                Rgb(255, 255, 255), 0.18f);

    // The caption sits on the face's lower edge, inside where the white frame goes; the icon
    // is centred in the space above it.
    const CaptionLayout caption = LayOutCaption(Caption(icon), 38.0f * u, static_cast<int>(std::lround(9 * u)));
    const float capHeight = CapHeight(caption.style);
    // At least one whole pixel, so that two lines stay apart on small buttons: at size 24 the
    // scaled gap would be just 0.75.
    const float lineGap = std::max(1.0f, 1.5f * u);
    const float captionBottom = w - 5.0f * u;
    // Worked upwards from the bottom. At size 48 two lines with a cell of 9 have capitals 6.57
    // high and a gap of 1.5, so the top is 43 - 13.14 - 1.5 = 28.36.
    const float captionTop = captionBottom - caption.count * capHeight - (caption.count - 1) * lineGap;
    for (int i = 0; i < caption.count; ++i) {
        const float bottom = captionTop + (i + 1) * capHeight + i * lineGap;
        DrawTextCentred(canvas, caption.lines[i], caption.style, w / 2, bottom - capHeight / 2, CAPTION);
    }
    const float iconTop = 4.0f * u, iconBottom = captionTop - 2.5f * u;
    // Icons are given 24 units of height and shrink when the caption leaves less. In the two-line
    // case above the space runs from 4 to 25.86, giving a scale of 21.86 / 24 = 0.91. The upper
    // limit of 1 keeps icons from growing over a one-line caption.
    const float iconScale = std::min(1.0f, (iconBottom - iconTop) / (24.0f * u));
    PaintIcon(canvas, icon, w / 2, (iconTop + iconBottom) / 2, u * iconScale);

    if (state == ButtonState::Selected)
        canvas.Fill(RoundRectFrame{RoundRect{face.x0 + 0.2f * u, face.y0 + 0.2f * u, face.x1 - 0.2f * u,
                                             face.y1 - 0.2f * u, face.radius},
                                   2.0f * u},
                    Rgb(255, 255, 255));
    // Fades towards grey, then towards the bar. The bar is itself a neutral grey, so its pixels
    // around the face stay as they are and no square outline appears; ORANGE becomes about (151,
    // 137, 121).
    if (state == ButtonState::Disabled)
        canvas.Transform({0, 0, size, size}, [](int, int, Colour c) {
            const float grey = (c.r + c.g + c.b) / 3;
            return Mix(Mix(c, Colour{grey, grey, grey}, 0.7f), BUTTON_BAR, 0.55f);
        });
    return canvas;
}
