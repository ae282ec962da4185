#pragma once
// An off-screen buffer like the dialog's: a memory context with a bitmap twice the window's
// size selected, and a few probes.
#include "platform/gdi/CDC.h"
#include "ui/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class ScreenBuffer {
public:
    ScreenBuffer(int width, int height) : window{0, 0, width, height}
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(2 * width, 2 * height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
    }
    ~ScreenBuffer() { dc.DeleteDC(); }

    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    COLORREF At(ScreenPoint p) const { return dc.GetPixel(p.x, p.y); }

    // Pixels in the rectangle (right and bottom exclusive) that have exactly this colour.
    int Count(const ScreenRect& r, COLORREF colour) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += dc.GetPixel(x, y) == colour ? 1 : 0;
        return n;
    }

    ScreenRect window;
    CDC dc;
    CBitmap bitmap;
};

inline std::string Hex(COLORREF c)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(c));
    return text;
}
