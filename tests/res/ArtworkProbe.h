#pragma once
// Reading the embedded pictures pixel by pixel in tests.
#include <cmath>
#include <cstdint>
#include <string>

#include "res/ArtworkResources.h"

struct Rgb8 {
    int r, g, b;
};

inline std::string Describe(Rgb8 c)
{
    return "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

struct ArtworkProbe {
    ArtworkView view;

    explicit ArtworkProbe(int id) : view(FindArtworkPixels(id)) {}

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < view.width && y < view.height; }
    Rgb8 At(int x, int y) const
    {
        const std::uint8_t* p = view.rgb + (static_cast<std::size_t>(y) * view.width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    bool IsKey(int x, int y) const
    {
        const Rgb8 c = At(x, y);
        return c.r == 99 && c.g == 99 && c.b == 99;
    }
    // The marks' orange RGB(247,148,30), alone or blended with a dark face by more than half;
    // the dimmer secondary marks do not count.
    static bool IsOrange(Rgb8 c)
    {
        return c.r >= 140 && c.r - c.b >= 100 && c.g * 100 >= c.r * 45 && c.g * 100 <= c.r * 75;
    }
    // Whether any pixel within one pixel of (x, y) is orange.
    bool OrangeNear(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Inside(x + dx, y + dy) && IsOrange(At(x + dx, y + dy)))
                    return true;
        return false;
    }
    // The pixel at distance r along the gauge direction phi (degrees, 0 down, 90 right) from
    // the middle of the pixel (cx, cy).
    bool OrangeNearDirection(int cx, int cy, double phi, double r) const
    {
        const double rad = phi * 3.14159265358979323846 / 180;
        const int x = static_cast<int>(std::floor(cx + 0.5 + std::sin(rad) * r));
        const int y = static_cast<int>(std::floor(cy + 0.5 + std::cos(rad) * r));
        return OrangeNear(x, y);
    }
};
