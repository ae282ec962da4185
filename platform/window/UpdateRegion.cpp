#include "platform/window/UpdateRegion.h"

#include <algorithm>
#include <limits>

void UpdateRegion::Clear()
{
    m_bWhole = false;
    m_count = 0;
}

void UpdateRegion::AddWhole()
{
    m_bWhole = true;
    m_count = 0;
}

void UpdateRegion::Erase(std::size_t index)
{
    std::copy(m_rects.begin() + static_cast<std::ptrdiff_t>(index) + 1,
              m_rects.begin() + static_cast<std::ptrdiff_t>(m_count), m_rects.begin() + static_cast<std::ptrdiff_t>(index));
    --m_count;
}

void UpdateRegion::Add(const RECT& rect, int width, int height)
{
    if (m_bWhole)
        return;
    const RECT client{0, 0, width, height};
    const RECT r = Intersection(rect, client);
    if (IsEmptyRect(r))
        return;
    if (r == client) {
        AddWhole();
        return;
    }
    Insert(r);
}

void UpdateRegion::Insert(RECT rect)
{
    for (;;) {
        // Merging can make the box overlap others held, so merge until none does.
        bool merged = false;
        for (std::size_t i = 0; i < m_count; ++i) {
            if (!Overlaps(m_rects[i], rect))
                continue;
            const RECT box = BoundingBox(m_rects[i], rect);
            if (box == m_rects[i])
                return; // already held
            rect = box;
            Erase(i);
            merged = true;
            break;
        }
        if (merged)
            continue;
        if (m_count < MAX_RECTS) {
            m_rects[m_count++] = rect;
            return;
        }
        // Full: the new one joins the rectangle whose box with it adds the least area. (A
        // search over every pair held, once per rectangle added, cost a tick more than the
        // area it saved.)
        std::size_t best = 0;
        long long bestGrowth = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < m_count; ++i) {
            const long long growth = Area(BoundingBox(m_rects[i], rect)) - Area(m_rects[i]) - Area(rect);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                best = i;
            }
        }
        rect = BoundingBox(m_rects[best], rect);
        Erase(best);
    }
}

void UpdateRegion::Subtract(const RECT& rect, int width, int height)
{
    const RECT client{0, 0, width, height};
    const RECT cut = Intersection(rect, client);
    if (IsEmpty() || IsEmptyRect(cut))
        return;
    if (m_bWhole) {
        m_bWhole = false;
        m_rects[0] = client;
        m_count = 1;
    }
    std::vector<RECT> kept;
    for (std::size_t i = 0; i < m_count; ++i) {
        const RECT& r = m_rects[i];
        const RECT inner = Intersection(r, cut);
        if (IsEmptyRect(inner)) {
            kept.push_back(r);
            continue;
        }
        // What is left of r: the bands above and below the cut, and the parts beside it.
        const RECT pieces[] = {
            {r.left, r.top, r.right, inner.top},
            {r.left, inner.bottom, r.right, r.bottom},
            {r.left, inner.top, inner.left, inner.bottom},
            {inner.right, inner.top, r.right, inner.bottom},
        };
        for (const RECT& piece : pieces)
            if (!IsEmptyRect(piece))
                kept.push_back(piece);
    }
    // The pieces do not overlap; more than the list holds are merged as they are added.
    m_count = 0;
    if (kept.size() <= MAX_RECTS) {
        std::copy(kept.begin(), kept.end(), m_rects.begin());
        m_count = kept.size();
    } else {
        for (const RECT& r : kept)
            Insert(r);
    }
}

std::vector<RECT> UpdateRegion::Rects(int width, int height) const
{
    if (m_bWhole)
        return width > 0 && height > 0 ? std::vector<RECT>{RECT{0, 0, width, height}} : std::vector<RECT>{};
    std::vector<RECT> rects;
    rects.reserve(m_count);
    const RECT client{0, 0, width, height};
    for (std::size_t i = 0; i < m_count; ++i) {
        const RECT& r = m_rects[i];
        const RECT inside = Intersection(r, client);
        if (!IsEmptyRect(inside))
            rects.push_back(inside);
    }
    return rects;
}

RECT UpdateRegion::Bounds(int width, int height) const
{
    RECT box{};
    bool any = false;
    for (const RECT& r : Rects(width, height)) {
        box = any ? BoundingBox(box, r) : r;
        any = true;
    }
    return box;
}
