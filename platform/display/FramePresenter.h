#pragma once
// How a window host brings its window's picture up to a frame of the emulated screen,
// one rule for every host: the screen placed in the window (`FitScreen`) between bars,
// turned, scaled (`PixelScaler`), and only what changed since the last frame drawn, so
// the host sends the window system only that. Pure: it draws into the pixels the host
// lends it (a shared image, a framebuffer) and says which rectangles to send.
#include "platform/display/PixelScaler.h"
#include "platform/display/ScreenPlacement.h"
#include "platform/window/WindowHost.h"

#include <cstdint>
#include <memory>
#include <vector>

// The host's picture of its window: 0x00RRGGBB pixels, `stride` pixels from row to row.
// `screenOnly`: the picture holds the screen's place in the window alone (the host's
// ScreenRect of its window), not the bars, which the host has the window system fill;
// a kiosk's picture then is the size of what it shows, not of the whole display.
struct FrameTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool screenOnly = false;
};

class FramePresenter {
public:
    // The screen's size (until a frame of another size comes), the turn clockwise (0, 90,
    // 180 or 270; anything else counts as 0), the bars' colour and the screen's colour
    // before the first frame. Forgets any frame.
    void Configure(int screenW, int screenH, int rotation, std::uint32_t barColour, std::uint32_t background);

    // Brings `target` up to `view` and returns the rectangles of the target that changed
    // (none: nothing did). Told what changed (`view.changed`), it looks only there; the
    // first frame, one of a new size, or a target of a new size or lost content is drawn
    // whole, bars and all. A view whose pixels are the target's own (a host that lent its
    // picture as the surface painted on, pixel for pixel) is shown as it lies: nothing is
    // copied and what the view lists as changed is what is sent.
    std::vector<PixelRect> Present(const SurfaceView& view, const FrameTarget& target);

    // The kept frame as the surface for the dialog to paint in, where a target of a window
    // of windowW x windowH shows a screen of width x height scaled but unturned: then no
    // surface of the dialog's own lies beside the presenter's copy, and what the paint
    // lists is scaled straight from it. Nothing where it is shown pixel for pixel (the
    // host's own picture may be lent then), turned, or for another size; `held` as
    // IWindowHost::LendSurface has it, one surface at a time.
    LentSurface LendFrame(int width, int height, int windowW, int windowH, const std::uint32_t* held);

    // Before `target` goes (its window resized): keeps the last frame where only the
    // target held it, shown pixel for pixel.
    void Keep(const FrameTarget& target);

    // Draws the last frame (the background before the first) over all of `target`, a new
    // one or one whose content was lost, and returns it whole to send.
    std::vector<PixelRect> Redraw(const FrameTarget& target);

    // The screen takes a new size (a frame of another size came): the next Present draws
    // it whole. Present does the same itself; a host whose picture depends on the screen's
    // place calls this first.
    void Resize(int screenW, int screenH);

    // The target's content is lost: the next Present draws it whole.
    void Invalidate() { m_current = false; }

    // Where the screen lies in a window of width x height.
    PixelRect ScreenRect(int width, int height) const;
    // Whether a window of width x height shows the screen pixel for pixel, unturned.
    bool Direct(int width, int height) const;
    int ScreenWidth() const { return m_screenW; }
    int ScreenHeight() const { return m_screenH; }
    int Rotation() const { return m_rotation; }

private:
    // Where the screen lies in the target.
    PixelRect Placed(const FrameTarget& target) const;
    // Whether the target shows the screen pixel for pixel, unturned: then the target
    // itself is the last frame and no copy is kept.
    bool Direct(const FrameTarget& target) const;
    // Draws the kept frame's rectangle (in turned pixels) into the target; where it landed.
    PixelRect Draw(const PixelRect& shownRect, const FrameTarget& target);
    void DrawWhole(const FrameTarget& target);

    int m_screenW = 0;
    int m_screenH = 0;
    int m_rotation = 0;
    std::uint32_t m_barColour = 0;
    std::uint32_t m_background = 0;
    // Pixels that may be lent out: a block lent stays its holder's, so a new size, or a
    // write the holder does not make, takes a block of its own.
    class Frame {
    public:
        std::size_t size() const { return m_pixels ? m_pixels->size() : 0; }
        bool empty() const { return size() == 0; }
        std::uint32_t* data() { return m_pixels ? m_pixels->data() : nullptr; }
        const std::uint32_t* data() const { return m_pixels ? m_pixels->data() : nullptr; }
        void resize(std::size_t n)
        {
            if (size() != n)
                m_pixels = std::make_shared<std::vector<std::uint32_t>>(n);
        }
        // A copy of its own where the block is lent out.
        void Own()
        {
            if (m_pixels && m_pixels.use_count() > 1)
                m_pixels = std::make_shared<std::vector<std::uint32_t>>(*m_pixels);
        }
        void clear() { m_pixels.reset(); }
        bool Lent() const { return m_pixels && m_pixels.use_count() > 1; }
        std::shared_ptr<void> Share() const { return m_pixels; }

    private:
        std::shared_ptr<std::vector<std::uint32_t>> m_pixels;
    };

    // The frame as shown (turned), kept only when the target cannot hold it pixel for pixel.
    Frame m_frame;
    bool m_frameKept = false; // m_frame holds a frame (not only a block lent to be painted in)
    std::vector<std::uint32_t> m_turned; // a whole frame turned, to compare with m_frame
    PixelScaler m_scaler;
    bool m_current = false; // the target shows the last frame
    int m_targetW = 0;      // the size of the target last drawn
    int m_targetH = 0;
};
