#pragma once
// A small colour bitmap selected into a memory context, for pixel probes.
#include "platform/gdi/CDC.h"

#include <gtest/gtest.h>

struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;

    explicit Canvas(int width = 40, int height = 30, COLORREF fill = RGB(0, 0, 0), int bitsPerPixel = 32)
    {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateBitmap(width, height, 1, bitsPerPixel, nullptr));
        previous = dc.SelectObject(&bitmap);
        EXPECT_NE(previous, nullptr);
        if (fill != RGB(0, 0, 0)) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    dc.SetPixel(x, y, fill);
        }
    }
    ~Canvas() { dc.SelectObject(previous); }

    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // Every pixel of the bitmap equals `color` except those for which `except(x, y)` holds.
    template <class Pred>
    int CountWhere(Pred pred) const
    {
        int n = 0;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (pred(x, y, At(x, y)))
                    ++n;
        return n;
    }
};
