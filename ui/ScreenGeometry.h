/*
 * Gives layouts and screen bases plain points, sizes and rectangles that compare field by field,
 * which is how a changed base key or a repeated rectangle is noticed.
 */
#pragma once
// Small integer geometry records of the screens, free of any drawing platform.

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // `right` lies just past the last column: left 10 and right 25 make a width of 15.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

inline ScreenRect RectAt(ScreenPoint origin, ScreenSize size)
{
    return {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
}
