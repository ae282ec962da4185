/*
 * Paints the two empty instrument faces, the readout plate and the signal panel, as stacks of
 * layers at the pixel scale s. Each painter lays metal over the whole outline first, then a dark
 * recessed area, then translucent highlights and edge shadows, so the order of the fills is the
 * stacking order. The signal panel adds its caption, the number strip and twelve column tracks
 * with their marks, placed by SignalScaleTop, SignalBaseline and SignalColumnLeft.
 */
#include "res/generator/PanelArt.h"

#include "res/ArtworkGeometry.h"
#include "res/generator/ArtStyle.h"
#include "res/generator/Noise.h"
#include "res/generator/TextPainter.h"

namespace {

// Vertical brushed metal for frames: light at the top, darker below.
Colour FrameMetal(float y, float top, float bottom, float x, std::uint32_t seed)
{
    // The divisor is held at one or more, so an area without height does not divide by zero.
    const float t = std::clamp((y - top) / std::max(bottom - top, 1.0f), 0.0f, 1.0f);
    // The grey falls from 196 at the top to 104 at the bottom, give or take 4 of grain. The
    // whole-number y picks the noise row, so the grain changes from one pixel row to the next.
    const float v = 196 - 92 * t + SmoothNoise1(seed, x, 5.0f, static_cast<std::int32_t>(y)) * 4;
    return {v - 2, v, v + 3};
}

} // namespace

Canvas PaintPlate(int width, int height, int s)
{
    const float fs = static_cast<float>(s);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Canvas canvas(width, height, NEUTRAL_METAL);
    const RoundRect outline{0.0f, 0.0f, w, h, 4.0f * fs};
    canvas.MarkOpaque(outline);
    canvas.Fill(outline, [&](float x, float y) { return FrameMetal(y, 0, h, x, 3); });
    // The glass, set into the rim; a touch lighter near its top edge.
    const float rim = 1.0f * fs;
    const RoundRect glass{rim, rim, w - rim, h - rim, 3.2f * fs};
    canvas.Fill(glass, [&](float, float y) {
        const float t = (y - rim) / (h - 2 * rim);
        // The factor 1.6 makes the gradient reach its darkest tone at t = 0.625; from there down
        // the glass is even.
        return Mix(Rgb(34, 35, 39), Rgb(8, 8, 10), std::clamp(t * 1.6f, 0.0f, 1.0f));
    });
    canvas.Fill(RoundRect{rim + 1.5f * fs, rim + 0.6f * fs, w - rim - 1.5f * fs, h * 0.45f, 2.5f * fs},
                Rgb(255, 255, 255), 0.045f);
    // The frame is measured inward from the glass edge, so this shadow stays off the metal rim.
    canvas.Fill(RoundRectFrame{glass, 0.8f * fs}, Rgb(0, 0, 0), 0.45f);
    return canvas;
}

Canvas PaintSignalPanel(int width, int height, int s)
{
    const float fs = static_cast<float>(s);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Canvas canvas(width, height, NEUTRAL_METAL);
    const RoundRect outline{0.0f, 0.0f, w, h, 6.0f * fs};
    canvas.MarkOpaque(outline);
    canvas.Fill(outline, [&](float x, float y) { return FrameMetal(y, 0, h, x, 9); });
    canvas.Fill(RoundRectFrame{outline, 0.8f * fs}, Rgb(60, 61, 64), 0.6f);
    const float frame = 3.0f * fs;
    const RoundRect inside{frame, frame, w - frame, h - frame, 3.5f * fs};
    canvas.Fill(inside, [&](float, float y) {
        const float t = (y - frame) / (h - 2 * frame);
        return Mix(Rgb(30, 32, 36), Rgb(12, 13, 15), t);
    });
    canvas.Fill(RoundRectFrame{inside, 1.2f * fs}, Rgb(0, 0, 0), 0.5f);

    const int top = SignalScaleTop(s);
    const int baseline = SignalBaseline(s, height);
    const float full = static_cast<float>(baseline - top);
    DrawTextCentred(canvas, L"SIGNAL", {7 * s, true}, w / 2, (frame + top) / 2 + 0.5f * fs, Rgb(150, 152, 156));
    // The label strip under the scales, where the satellite numbers are written.
    canvas.Fill(RoundRect{SignalColumnLeft(s, 0) - 2.0f * fs, baseline + 2.0f * fs,
                          SignalColumnLeft(s, 12) + 2.0f * fs, h - 10.0f * fs, 2.0f * fs},
                Rgb(6, 6, 8), 0.55f);
    for (int i = 0; i < 12; ++i) {
        const float left = static_cast<float>(SignalColumnLeft(s, i));
        // The middle of the track, which runs from 1.5 to 13.5 units right of the column's left
        // side.
        const float mid = left + 7.5f * fs;
        // The column's recessed track.
        canvas.Fill(RoundRect{left + 1.5f * fs, top - 1.0f * fs, left + 13.5f * fs, baseline + 1.0f * fs, 1.5f * fs},
                    Rgb(42, 44, 49), 0.7f);
        canvas.Fill(Bar{mid, static_cast<float>(top), mid, static_cast<float>(baseline) + 0.5f * fs, 0.5f * fs},
                    ORANGE);
        for (int k = 0; k <= 4; ++k) {
            // With full = 80 the marks sit 0, 20, 40, 60 and 80 pixels above the baseline. The
            // added half unit equals the bar's half width, so the lowest mark starts exactly on
            // the baseline.
            const float y = baseline - full * k / 4.0f + 0.5f * fs;
            // Marks at the bottom, middle and top are 7 units wide, the quarter marks between them
            // 4.4.
            const float half = (k % 2 == 0 ? 3.5f : 2.2f) * fs;
            canvas.Fill(Bar{mid - half, y, mid + half, y, 0.5f * fs}, k == 0 ? ORANGE : Mix(ORANGE, Rgb(0, 0, 0), 0.25f));
        }
    }
    return canvas;
}
