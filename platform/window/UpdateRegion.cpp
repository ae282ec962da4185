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
}

void UpdateRegion::Insert(RECT rect)
{
    for (;;) {
        // Merging can make the box overlap others held, so merge until none does.
        bool merged = false;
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
        if (merged)
            continue;
        if (m_rects.size() < MAX_RECTS) {
            m_rects.push_back(rect);
            return;
        }
        // Full: the new one joins the rectangle whose box with it adds the least area. (A
        // search over every pair held, once per rectangle added, cost a tick more than the
        // area it saved.)
        auto best = m_rects.begin();
        long long bestGrowth = std::numeric_limits<long long>::max();
        for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
            const long long growth = Area(BoundingBox(*it, rect)) - Area(*it) - Area(rect);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                best = it;
            }
        }
        rect = BoundingBox(*best, rect);
        m_rects.erase(best);
    }
}

void UpdateRegion::Reduce()
{
    if (m_rects.size() <= MAX_RECTS)
        return;
    std::vector<RECT> rects = std::move(m_rects);
    m_rects.clear();
    for (const RECT& r : rects)
        Insert(r);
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
