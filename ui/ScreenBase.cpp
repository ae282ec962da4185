/*
 * Keeps a screen's still pieces in a bitmap and puts them back under the moving ones with as
 * little copying as it can. Rebuild makes the bitmap and hands out a context to draw into; after
 * that each tick calls Restore, draws, and calls DrewOver. The rectangles given to DrewOver are
 * what the next Restore copies back, provided it meets the same buffer. TakeChanges then tells a
 * paint which areas differ, or that everything may.
 */
#include "ui/ScreenBase.h"

#include <algorithm>
#include <utility>

// Members are destroyed in reverse order, bitmaps before their contexts, so the contexts are
// deleted here while the bitmaps selected into them still exist.
ScreenBase::~ScreenBase()
{
    m_coverDc.DeleteDC();
    m_dc.DeleteDC();
}

CDC* ScreenBase::RebuildCover(const ScreenRect& area)
{
    // Dropped before anything can fail, so a failed attempt leaves no cover instead of the old
    // one.
    m_bCover = false;
    m_coverDc.DeleteDC();
    m_coverBitmap.DeleteObject();
    if (!m_bHeld || area.Width() <= 0 || area.Height() <= 0 ||
        !m_coverBitmap.CreateBitmap(area.Width(), area.Height(), 1, 32, nullptr) || !m_coverDc.CreateCompatibleDC(nullptr))
        return nullptr;
    m_coverDc.SelectObject(&m_coverBitmap);
    m_coverDc.FillSolidRect(0, 0, area.Width(), area.Height(), COVER_KEY);
    m_coverArea = area;
    m_bCover = true;
    return &m_coverDc;
}

void ScreenBase::DrawCover(CDC& buffer)
{
    if (m_bHeld && m_bCover)
        buffer.TransparentBlt(m_coverArea.left, m_coverArea.top, m_coverArea.Width(), m_coverArea.Height(), &m_coverDc,
                              0, 0, m_coverArea.Width(), m_coverArea.Height(), COVER_KEY);
}

CDC* ScreenBase::Rebuild(const ScreenBaseKey& key)
{
    Clear();
    const int width = key.window.right - key.window.left;
    const int height = key.window.bottom;
    if (width <= 0 || height <= 0)
        return nullptr;
    // A base of the same size reuses its bitmap and context and is only blacked out again; a new
    // size needs both made afresh.
    if (m_bitmap.Width() != width || m_bitmap.Height() != height) {
        m_dc.DeleteDC();
        m_bitmap.DeleteObject();
        if (!m_bitmap.CreateBitmap(width, height, 1, 32, nullptr))
            return nullptr;
    } else {
        std::fill_n(m_bitmap.Bits(), static_cast<std::size_t>(width) * height, 0u);
    }
    if (!m_dc.IsCreated()) {
        if (!m_dc.CreateCompatibleDC(nullptr))
            return nullptr;
        m_dc.SelectObject(&m_bitmap);
    }
    m_key = key;
    m_bHeld = true;
    ++m_nRebuilds;
    return &m_dc;
}

void ScreenBase::Restore(CDC& buffer)
{
    // Read before ForgetBuffer clears these fields. The bitmap is compared too, because the same
    // context with another bitmap selected does not hold the base.
    const bool known = m_buffer == &buffer && m_bufferBitmap == buffer.GetCurrentBitmap();
    const std::vector<ScreenRect> drawnOver = std::move(m_drawnOver);
    ForgetBuffer();
    if (!m_bHeld)
        return;
    if (!known) {
        buffer.BitBlt(0, 0, m_bitmap.Width(), m_bitmap.Height(), &m_dc, 0, 0, SRCCOPY);
        return;
    }
    ++m_nPartialRestores;
    std::vector<ScreenRect> restored;
    for (const ScreenRect& r : drawnOver) {
        // Within the base: what lies outside it was never copied from it.
        const int left = std::max(r.left, 0), top = std::max(r.top, 0);
        const int right = std::min(r.right, m_bitmap.Width()), bottom = std::min(r.bottom, m_bitmap.Height());
        if (left < right && top < bottom) {
            buffer.BitBlt(left, top, right - left, bottom - top, &m_dc, left, top, SRCCOPY);
            restored.push_back({left, top, right, bottom});
        }
    }
    // Set only on the partial path, even when the list is empty: DrewOver takes its presence as
    // proof that nothing else changed.
    m_restored = std::move(restored);
}

void ScreenBase::DrewOver(CDC& buffer, std::vector<ScreenRect> rects)
{
    if (!m_bHeld)
        return;
    m_buffer = &buffer;
    m_bufferBitmap = buffer.GetCurrentBitmap();
    m_drawnOver = std::move(rects);
    if (m_restored) {
        // A piece that did not move covers what it covered last tick: that rectangle is
        // listed once (mostly the same step of the tick before, so looked for there first).
        const std::size_t restored = m_restored->size();
        // Starts from what was put back and adds what is new: with A and B restored and A and C
        // drawn, the list becomes A, B, C.
        m_changes = std::move(m_restored);
        for (std::size_t k = 0; k < m_drawnOver.size(); ++k) {
            const ScreenRect& r = m_drawnOver[k];
            // Taken anew on each pass, since push_back may move the vector's storage.
            const auto begin = m_changes->begin(), end = begin + static_cast<std::ptrdiff_t>(restored);
            const bool listed = (k < restored && (*m_changes)[k] == r) || std::find(begin, end, r) != end;
            if (!listed)
                m_changes->push_back(r);
        }
    } else {
        m_changes.reset();
    }
    m_restored.reset();
}

std::optional<std::vector<ScreenRect>> ScreenBase::TakeChanges()
{
    std::optional<std::vector<ScreenRect>> changes = std::move(m_changes);
    // A moved-from optional still counts as holding a value, so it is reset, or the next call
    // would return an emptied list instead of nullopt.
    m_changes.reset();
    m_restored.reset();
    return changes;
}

void ScreenBase::ForgetBuffer()
{
    m_buffer = nullptr;
    m_bufferBitmap = nullptr;
    m_drawnOver.clear();
    m_restored.reset();
    m_changes.reset();
}

// The bitmap and key stay, the bitmap for reuse by Rebuild; Holds answers false because it tests
// m_bHeld first.
void ScreenBase::Clear()
{
    m_bHeld = false;
    m_bCover = false;
    ForgetBuffer();
}
