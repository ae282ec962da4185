#pragma once
// A window's invalid area: nothing, the whole window, or a short list of rectangles in
// client coordinates, none overlapping another. An added rectangle that overlaps one held
// is merged with it into their bounding box; with MAX_RECTS held it is merged with the one
// whose box with it adds the least area, so the list stays short and a paint cheap to clip.
#include "platform/gdi/GdiTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

class UpdateRegion {
public:
    // Enough for a tick's moving pieces and what they left (a dozen or so each) without
    // merging far-apart ones into one large box: at 480x640 a satellite tick paints about
    // 31 000 pixels in 15 rectangles with 16, 43 000 with 8, 60 000 with 4 (24 000 with 32);
    // a detail tick 39 000 with 16 or 32, 114 000 with 8.
    static constexpr std::size_t MAX_RECTS = 16;

    bool IsEmpty() const { return !m_bWhole && m_count == 0; }
    bool IsWhole() const { return m_bWhole; }

    void Clear();
    void AddWhole();
    // `rect` clipped to the client area (0, 0, width, height); one that covers it all makes
    // the region whole.
    void Add(const RECT& rect, int width, int height);
    // Takes `rect` out of the region (the platform's ValidateRect).
    void Subtract(const RECT& rect, int width, int height);

    // The region's rectangles within the client area: the client area itself when whole.
    std::vector<RECT> Rects(int width, int height) const;
    // Their bounding box; all zero when empty.
    RECT Bounds(int width, int height) const;

private:
    void Insert(RECT rect);
    void Erase(std::size_t index);

    bool m_bWhole = false;
    // A tick adds dozens of rectangles: held in place, in the order they came, with no
    // allocation.
    std::array<RECT, MAX_RECTS> m_rects{};
    std::size_t m_count = 0;
};

// Plain rectangle helpers of the region (right and bottom exclusive).
inline bool IsEmptyRect(const RECT& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}
inline RECT Intersection(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
inline bool Overlaps(const RECT& a, const RECT& b)
{
    return !IsEmptyRect(Intersection(a, b));
}
inline RECT BoundingBox(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
inline long long Area(const RECT& r)
{
    return IsEmptyRect(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}
