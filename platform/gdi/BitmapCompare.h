#pragma once
// Compares two bitmaps pixel by pixel with a per-channel tolerance, for reference-image tests.
#include "platform/gdi/GdiObjects.h"

#include <string>

struct BitmapDifference {
    bool sameSize = false;
    long differingPixels = 0;  // pixels with a channel differing by more than the tolerance
    int firstX = -1;           // the first differing pixel in row order, -1 when none
    int firstY = -1;
    COLORREF expected = 0;     // the colours at the first differing pixel
    COLORREF actual = 0;

    bool Matches() const { return sameSize && differingPixels == 0; }
    // "3 pixels differ, first at (2, 5): expected 0x636363, got 0x848484"
    std::string Describe() const;
};

BitmapDifference CompareBitmaps(const CBitmap& expected, const CBitmap& actual, int tolerance = 0);
