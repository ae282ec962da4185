/*
 * Compares two equal-sized frames in horizontal bands and packs the changed areas into one
 * picture, with a text list of where each belongs. MakePatch gets its rectangles from
 * ChangedRects, and their top-to-bottom order is also the order of the stacked rows, so the list
 * is enough to cut the picture up again. Nothing is kept between calls.
 */
#include "remote/FramePatch.h"

#include <algorithm>
#include <cstring>

std::vector<PatchRect> ChangedRects(const CBitmap& before, const CBitmap& after)
{
    std::vector<PatchRect> rects;
    const int width = after.Width(), height = after.Height();
    if (before.Width() != width || before.Height() != height || !before.Bits() || !after.Bits())
        return {{0, 0, width, height}};
    const std::uint32_t* a = before.Bits();
    const std::uint32_t* b = after.Bits();
    PatchRect open{};
    bool inRun = false;
    for (int top = 0; top < height; top += BAND_ROWS) {
        const int bottom = std::min(height, top + BAND_ROWS);
        int left = width, right = -1;
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t* ra = a + static_cast<std::size_t>(y) * width;
            const std::uint32_t* rb = b + static_cast<std::size_t>(y) * width;
            if (std::memcmp(ra, rb, static_cast<std::size_t>(width) * 4) == 0)
                continue;
            int l = 0;
            // The memcmp above found a difference in this row, so both scans stop inside it
            // without a bounds check.
            while (ra[l] == rb[l])
                ++l;
            int r = width - 1;
            while (ra[r] == rb[r])
                --r;
            left = std::min(left, l);
            right = std::max(right, r);
        }
        if (right < 0) {
            if (inRun)
                rects.push_back(open);
            inRun = false;
            continue;
        }
        if (!inRun) {
            open = {left, top, right - left + 1, bottom - top};
            inRun = true;
        } else {
            // The run grows to hold both: columns 10..14 joined with 12..20 give x = 10, width 11.
            const int l = std::min(open.x, left), r = std::max(open.x + open.width - 1, right);
            open = {l, open.y, r - l + 1, bottom - open.y};
        }
    }
    if (inRun)
        rects.push_back(open);
    return rects;
}

bool MakePatch(const CBitmap& before, const CBitmap& after, CBitmap* stacked, std::string* rects)
{
    if (before.Width() != after.Width() || before.Height() != after.Height() || !after.IsCreated())
        return false;
    // A `before` without pixels comes back as one whole-frame rectangle and so fails the
    // half-frame test below.
    const std::vector<PatchRect> changed = ChangedRects(before, after);
    long long area = 0;
    int width = 1, height = 0;
    for (const PatchRect& r : changed) {
        area += static_cast<long long>(r.width) * r.height;
        width = std::max(width, r.width);
        height += r.height;
    }
    if (2 * area > static_cast<long long>(after.Width()) * after.Height())
        return false;
    stacked->DeleteObject();
    // With nothing changed the picture is still 1 by 1, and *rects stays empty.
    if (!stacked->CreateBitmap(width, std::max(1, height), 1, 32, nullptr))
        return false;
    std::uint32_t* out = stacked->Bits();
    const std::uint32_t* in = after.Bits();
    rects->clear();
    int at = 0;
    for (const PatchRect& r : changed) {
        for (int y = 0; y < r.height; ++y)
            std::memcpy(out + static_cast<std::size_t>(at + y) * width,
                        in + static_cast<std::size_t>(r.y + y) * after.Width() + r.x, static_cast<std::size_t>(r.width) * 4);
        // The next rectangle starts right below; columns beyond a narrower one are not written
        // here.
        at += r.height;
        *rects += (rects->empty() ? "" : ";") + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                  std::to_string(r.width) + "," + std::to_string(r.height);
    }
    return true;
}
