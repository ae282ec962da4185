/*
 * Brings a host's picture up to the emulated screen's latest frame and reports which rectangles to
 * send. There are two modes. Unscaled and unturned, the target itself is the last frame and
 * m_frame stays empty; otherwise m_frame holds the frame as shown, and Draw copies or scales it
 * into the target. m_current, m_targetW and m_targetH record whether the target still shows that
 * frame; when they say no, Present draws everything again. Keep has to run while the old target
 * can still be read, so that Redraw has a frame to put into the new one.
 */
#include "platform/display/FramePresenter.h"

#include <algorithm>
#include <cstring>

namespace {

void Fill(const FrameTarget& target, const PixelRect& r, std::uint32_t colour)
{
    // A height or width of zero or less writes nothing, so callers may pass empty bars. The
    // rectangle is not clipped and has to lie inside the target.
    for (int y = r.y; y < r.y + r.h; ++y)
        std::fill_n(target.pixels + static_cast<std::size_t>(y) * target.stride + r.x, r.w, colour);
}

// The target outside the screen's rectangle: the letterbox bars (none in a target that
// holds the screen alone).
void FillBars(const FrameTarget& target, const PixelRect& at, std::uint32_t colour)
{
    if (target.screenOnly)
        return;
    // The top and bottom strips take the full width, the side strips only the screen's height, so
    // no pixel is filled twice. In a 100x50 target with the screen at {25, 0, 50, 50}, the first
    // two are empty and the sides are {0, 0, 25, 50} and {75, 0, 25, 50}.
    const int w = target.width;
    const int h = target.height;
    Fill(target, {0, 0, w, at.y}, colour);
    Fill(target, {0, at.y + at.h, w, h - at.y - at.h}, colour);
    Fill(target, {0, at.y, at.x, at.h}, colour);
    Fill(target, {at.x + at.w, at.y, w - at.x - at.w, at.h}, colour);
}

template <typename Pixel>
Pixel* At(Pixel* pixels, int stride, const PixelRect& r)
{
    return pixels + static_cast<std::size_t>(r.y) * stride + r.x;
}

void CopyRows(const std::uint32_t* from, int fromStride, std::uint32_t* to, int toStride, int w, int h)
{
    for (int y = 0; y < h; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * toStride, from + static_cast<std::size_t>(y) * fromStride,
                    static_cast<std::size_t>(w) * sizeof(std::uint32_t));
}

bool Usable(const FrameTarget& target)
{
    // A stride below the width would make rows overlap; a larger one is only padding.
    return target.pixels && target.width > 0 && target.height > 0 && target.stride >= target.width;
}

} // namespace

void FramePresenter::Configure(int screenW, int screenH, int rotation, std::uint32_t barColour,
                               std::uint32_t background)
{
    m_screenW = screenW;
    m_screenH = screenH;
    m_rotation = rotation == 90 || rotation == 180 || rotation == 270 ? rotation : 0;
    m_barColour = barColour;
    m_background = background;
    // This drops the presenter's own reference; a block still lent out lives on with its holder.
    m_frame.clear();
    m_frameKept = false;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<std::uint32_t>().swap(m_turned);
    m_current = false;
}

void FramePresenter::Resize(int screenW, int screenH)
{
    // Present calls this for every frame, so an unchanged size must not force a whole redraw.
    if (screenW == m_screenW && screenH == m_screenH)
        return;
    m_screenW = screenW;
    m_screenH = screenH;
    m_current = false;
}

PixelRect FramePresenter::ScreenRect(int width, int height) const
{
    // The turned size is what gets fitted: a 480x640 screen turned by 90 counts as 640x480 and
    // fills a 1280x960 window without bars.
    const ShownSize shown = RotatedSize(m_screenW, m_screenH, m_rotation);
    return FitScreen(width, height, shown.w, shown.h);
}

PixelRect FramePresenter::Placed(const FrameTarget& target) const
{
    if (target.screenOnly)
        return {0, 0, target.width, target.height};
    return ScreenRect(target.width, target.height);
}

bool FramePresenter::Direct(int width, int height) const
{
    // A turn of 180 keeps the size but reorders the pixels, so comparing sizes alone would not do.
    // Bars do not matter: a 480x640 screen in a 480x700 window is placed at y = 30 in its own size
    // and counts as direct.
    if (m_rotation != 0)
        return false;
    const PixelRect at = ScreenRect(width, height);
    return at.w == m_screenW && at.h == m_screenH;
}

bool FramePresenter::Direct(const FrameTarget& target) const
{
    if (m_rotation != 0)
        return false;
    const PixelRect at = Placed(target);
    return at.w == m_screenW && at.h == m_screenH;
}

PixelRect FramePresenter::Draw(const PixelRect& shownRect, const FrameTarget& target)
{
    const ShownSize shown = RotatedSize(m_screenW, m_screenH, m_rotation);
    const PixelRect at = Placed(target);
    // A kept frame that is absent or of another size would be read with the wrong row length, so
    // nothing is drawn.
    if (at.w <= 0 || at.h <= 0 || m_frame.size() != static_cast<std::size_t>(shown.w) * shown.h)
        return {};
    std::uint32_t* origin = At(target.pixels, target.stride, at);
    PixelRect area;
    // Reached for a turned screen that needs no scaling: shown and target rectangles then have the
    // same size.
    if (at.w == shown.w && at.h == shown.h) {
        area = shownRect;
        CopyRows(At(m_frame.data(), shown.w, area), shown.w, At(origin, target.stride, area), target.stride, area.w,
                 area.h);
    } else {
        m_scaler.Configure(shown.w, shown.h, at.w, at.h);
        // Widened to every target pixel that reads a changed source pixel; otherwise a reduced
        // picture would keep old colour along the edges of the change.
        area = m_scaler.Affected(shownRect);
        m_scaler.Scale(m_frame.data(), shown.w, origin, target.stride, area);
    }
    return {area.x + at.x, area.y + at.y, area.w, area.h};
}

void FramePresenter::DrawWhole(const FrameTarget& target)
{
    const ShownSize shown = RotatedSize(m_screenW, m_screenH, m_rotation);
    FillBars(target, Placed(target), m_barColour);
    Draw({0, 0, shown.w, shown.h}, target);
    m_current = true;
    m_targetW = target.width;
    m_targetH = target.height;
    // True only on the way from Redraw, since Present handles direct targets before it gets here.
    // The frame may be dropped only after Draw has copied it.
    if (Direct(target)) {
        m_frame.clear(); // from now on the target holds it
        m_frameKept = false;
    }
}

std::vector<PixelRect> FramePresenter::Present(const SurfaceView& view, const FrameTarget& target)
{
    if (!Usable(target) || !view.pixels || view.width <= 0 || view.height <= 0 || view.stride < view.width)
        return {};
    // Has to precede Direct and Placed, which work from m_screenW and m_screenH.
    Resize(view.width, view.height);
    if (target.width != m_targetW || target.height != m_targetH)
        m_current = false;
    const PixelRect whole{0, 0, target.width, target.height};
    // Where the paint may have changed pixels; told nothing, anywhere.
    std::vector<PixelRect> painted;
    // Clipped to the view, so that later copies stay inside it: left -5 and right 10 become x = 0,
    // w = 10.
    for (const RECT& r : view.changed) {
        const int left = std::max(0, static_cast<int>(r.left));
        const int top = std::max(0, static_cast<int>(r.top));
        const int right = std::min(view.width, static_cast<int>(r.right));
        const int bottom = std::min(view.height, static_cast<int>(r.bottom));
        if (right > left && bottom > top)
            painted.push_back({left, top, right - left, bottom - top});
    }
    // Tests the view's list, not the clipped one: a list whose rectangles all fall outside the
    // view means no change, while an empty list means everything.
    if (view.changed.empty())
        painted.push_back({0, 0, view.width, view.height});
    std::vector<PixelRect> sent;

    if (Direct(target)) {
        // Pixel for pixel: the target is the last frame, so only what differs is copied.
        m_frame.clear();
        m_frameKept = false;
        std::vector<std::uint32_t>().swap(m_turned);
        const PixelRect at = Placed(target);
        std::uint32_t* origin = At(target.pixels, target.stride, at);
        // The view painted in the target itself: there is nothing to copy or compare.
        const bool lent = view.pixels == origin && view.stride == target.stride;
        if (!m_current) {
            FillBars(target, at, m_barColour);
            // Direct has established that at.w and at.h equal the view's size, so whole rows can
            // be copied.
            if (!lent)
                CopyRows(view.pixels, view.stride, origin, target.stride, at.w, at.h);
            m_current = true;
            m_targetW = target.width;
            m_targetH = target.height;
            return {whole};
        }
        if (lent) {
            for (const PixelRect& area : painted)
                sent.push_back({area.x + at.x, area.y + at.y, area.w, area.h});
            return sent;
        }
        // CopyChangedPixels compares and updates the target in one pass. Its rectangles are
        // relative to the area, so the area's offset and the screen's are both added: y = 1 in an
        // area at y = 20 of a screen placed at y = 30 is sent as y = 51.
        for (const PixelRect& area : painted)
            for (const PixelRect& r : CopyChangedPixels(At(view.pixels, view.stride, area), view.stride,
                                                        At(origin, target.stride, area), target.stride, area.w, area.h))
                sent.push_back({r.x + area.x + at.x, r.y + area.y + at.y, r.w, r.h});
        return sent;
    }

    const ShownSize shown = RotatedSize(view.width, view.height, m_rotation);
    const std::size_t size = static_cast<std::size_t>(shown.w) * shown.h;
    // The view painted in the kept frame itself (lent to it): scaled from there as listed.
    const bool lentFrame = m_rotation == 0 && m_frame.size() == size && view.pixels == m_frame.data() &&
                           view.stride == view.width;
    // The code below writes into m_frame; if the block is lent out, its holder's pixels must not
    // change under it.
    if (!lentFrame)
        m_frame.Own();
    // Any one of these rules out a partial update: the size changed, the target no longer shows
    // the last frame, or m_frame is merely a block lent for painting.
    if (m_frame.size() != size || !m_current || !m_frameKept) {
        if (!lentFrame) {
            m_frame.resize(size);
            RotatePixels(view.pixels, view.width, view.height, view.stride, m_rotation, m_frame.data());
        }
        m_frameKept = true;
        std::vector<std::uint32_t>().swap(m_turned);
        DrawWhole(target);
        return {whole};
    }
    // The paint has overwritten the previous pixels, so there is nothing left to compare with and
    // the painted list alone decides.
    if (lentFrame) {
        for (const PixelRect& r : painted)
            sent.push_back(Draw(r, target));
        return sent;
    }
    if (m_rotation != 0 && !view.changed.empty()) {
        // Told what changed: only that is turned and scaled.
        for (const PixelRect& r : painted) {
            RotatePixelsIn(view.pixels, view.width, view.height, view.stride, m_rotation, r, m_frame.data());
            sent.push_back(Draw(ScreenToShownRect(r, view.width, view.height, m_rotation), target));
        }
        return sent;
    }
    // Only the pixels that differ from the kept frame are scaled.
    const std::uint32_t* source = view.pixels;
    int sourceStride = view.stride;
    if (m_rotation != 0) { // told nothing: the turned frame compared whole
        m_turned.resize(size);
        RotatePixels(view.pixels, view.width, view.height, view.stride, m_rotation, m_turned.data());
        source = m_turned.data();
        sourceStride = shown.w;
        painted = {{0, 0, shown.w, shown.h}};
    }
    // The differences are in m_frame before Draw reads it. A reduced target pixel that straddles
    // two areas may first be drawn with old pixels of the second, and is drawn again once that
    // area's change is copied.
    for (const PixelRect& area : painted)
        for (const PixelRect& r : CopyChangedPixels(At(source, sourceStride, area), sourceStride,
                                                    At(m_frame.data(), shown.w, area), shown.w, area.w, area.h))
            sent.push_back(Draw({r.x + area.x, r.y + area.y, r.w, r.h}, target));
    return sent;
}

LentSurface FramePresenter::LendFrame(int width, int height, int windowW, int windowH, const std::uint32_t* held)
{
    if (m_rotation != 0 || width != m_screenW || height != m_screenH || width <= 0 || height <= 0 ||
        windowW <= 0 || windowH <= 0 || Direct(windowW, windowH))
        return {};
    const std::size_t size = static_cast<std::size_t>(width) * height;
    if (m_frame.size() != size) {
        // None yet (before the first frame, or just after one shown pixel for pixel): the
        // block is made for the paint, and the next Present takes it whole.
        m_frame.resize(size);
        m_frameKept = false;
        m_current = false;
    } else if (m_frame.Lent() && held != m_frame.data()) {
        // The block is in use by a surface other than `held`; two of them would paint over each
        // other.
        return {};
    }
    // While the shared reference is held, Lent() is true and Own() moves the presenter to a copy
    // before it writes.
    return {m_frame.data(), m_frame.Share()};
}

void FramePresenter::Keep(const FrameTarget& target)
{
    // With a frame already in m_frame, or a target that is out of date or of another size, there
    // is nothing valid to take over.
    if (!m_frame.empty() || !m_current || !Usable(target) || target.width != m_targetW ||
        target.height != m_targetH || !Direct(target))
        return;
    const PixelRect at = Placed(target);
    m_frame.resize(static_cast<std::size_t>(at.w) * at.h);
    CopyRows(At(target.pixels, target.stride, at), target.stride, m_frame.data(), at.w, at.w, at.h);
    m_frameKept = true;
}

std::vector<PixelRect> FramePresenter::Redraw(const FrameTarget& target)
{
    if (!Usable(target))
        return {};
    const ShownSize shown = RotatedSize(m_screenW, m_screenH, m_rotation);
    // The size alone is not enough, as a block just lent has the right size but no frame. A frame
    // that only the old target held is lost here unless Keep ran first.
    if (m_frameKept && m_frame.size() == static_cast<std::size_t>(shown.w) * shown.h) {
        DrawWhole(target);
    } else {
        // No frame yet: the device's background, as at the start.
        const PixelRect at = Placed(target);
        FillBars(target, at, m_barColour);
        Fill(target, at, m_background);
        // The background is no frame, so the next Present must draw whole.
        m_current = false;
    }
    return {{0, 0, target.width, target.height}};
}
