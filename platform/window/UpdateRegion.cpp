#include "platform/window/UpdateRegion.h"

#include <algorithm>
#include <limits>

bool IsEmptyRect(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

bool Overlaps(const RECT& a, const RECT& b)
{
    return !IsEmptyRect(Intersection(a, b));
}

RECT Intersection(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT BoundingBox(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

long long Area(const RECT& r)
{
    return IsEmptyRect(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

void UpdateRegion::Clear()
{
    m_bWhole = false;
    m_rects.clear();
}

void UpdateRegion::AddWhole()
{
    m_bWhole = true;
    m_rects.clear();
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
    Reduce();
}

void UpdateRegion::Insert(RECT rect)
{
    // Merging can make the box overlap others held, so merge until none does.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
            if (!Overlaps(*it, rect))
                continue;
            const RECT box = BoundingBox(*it, rect);
            if (box == *it)
                return; // already held
            rect = box;
            m_rects.erase(it);
            merged = true;
            break;
        }
    }
    m_rects.push_back(rect);
}

void UpdateRegion::Reduce()
{
    while (m_rects.size() > MAX_RECTS) {
        std::size_t bestA = 0, bestB = 1;
        long long bestGrowth = std::numeric_limits<long long>::max();
        for (std::size_t a = 0; a < m_rects.size(); ++a)
            for (std::size_t b = a + 1; b < m_rects.size(); ++b) {
                const long long growth =
                    Area(BoundingBox(m_rects[a], m_rects[b])) - Area(m_rects[a]) - Area(m_rects[b]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        const RECT box = BoundingBox(m_rects[bestA], m_rects[bestB]);
        m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(bestB));
        m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(bestA));
        Insert(box);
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
        m_rects.assign(1, client);
    }
    std::vector<RECT> kept;
    for (const RECT& r : m_rects) {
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
    m_rects = std::move(kept);
    Reduce();
}

std::vector<RECT> UpdateRegion::Rects(int width, int height) const
{
    if (m_bWhole)
        return width > 0 && height > 0 ? std::vector<RECT>{RECT{0, 0, width, height}} : std::vector<RECT>{};
    std::vector<RECT> rects;
    const RECT client{0, 0, width, height};
    for (const RECT& r : m_rects) {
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
