#pragma once
// Shapes for the painter as signed distance functions in pixels (negative inside), each with
// the pixel box outside of which it covers nothing.
#include <array>
#include <cmath>
#include <numbers>

#include "res/generator/Canvas.h"

inline PixelBox BoxAround(float x0, float y0, float x1, float y1)
{
    return {static_cast<int>(std::floor(x0 - 1)), static_cast<int>(std::floor(y0 - 1)),
            static_cast<int>(std::ceil(x1 + 1)), static_cast<int>(std::ceil(y1 + 1))};
}

// A direction as the gauges use it: phi in degrees, 0 straight down, 90 right, 180 up, with
// y growing downward. Returns the unit vector (sin phi, cos phi).
struct Direction {
    float dx, dy;
    explicit Direction(double phiDegrees)
        : dx(static_cast<float>(std::sin(phiDegrees * std::numbers::pi / 180))),
          dy(static_cast<float>(std::cos(phiDegrees * std::numbers::pi / 180)))
    {
    }
};

struct Disc {
    float cx, cy, r;
    float operator()(float x, float y) const { return std::hypot(x - cx, y - cy) - r; }
    PixelBox Bounds() const { return BoxAround(cx - r, cy - r, cx + r, cy + r); }
};

// The band between two radii.
struct Ring {
    float cx, cy, rInner, rOuter;
    float operator()(float x, float y) const
    {
        const float d = std::hypot(x - cx, y - cy);
        return std::fabs(d - (rInner + rOuter) / 2) - (rOuter - rInner) / 2;
    }
    PixelBox Bounds() const { return BoxAround(cx - rOuter, cy - rOuter, cx + rOuter, cy + rOuter); }
};

// A thick line with round ends: every point within halfWidth of the segment.
struct Capsule {
    float x0, y0, x1, y1, halfWidth;
    float operator()(float x, float y) const
    {
        const float vx = x1 - x0, vy = y1 - y0;
        const float len2 = vx * vx + vy * vy;
        float t = len2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / len2 : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * vx), y - (y0 + t * vy)) - halfWidth;
    }
    PixelBox Bounds() const
    {
        return BoxAround(std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth,
                         std::max(x0, x1) + halfWidth, std::max(y0, y1) + halfWidth);
    }
};

// A thick line with square ends (a rotated rectangle), for crisp dial marks.
struct Bar {
    float x0, y0, x1, y1, halfWidth;
    float operator()(float x, float y) const
    {
        const float vx = x1 - x0, vy = y1 - y0;
        const float len = std::hypot(vx, vy);
        const float ux = vx / len, uy = vy / len;
        const float along = (x - x0) * ux + (y - y0) * uy;
        const float across = -(x - x0) * uy + (y - y0) * ux;
        const float da = std::fabs(along - len / 2) - len / 2;
        const float dc = std::fabs(across) - halfWidth;
        const float ox = std::max(da, 0.0f), oy = std::max(dc, 0.0f);
        return std::hypot(ox, oy) + std::min(std::max(da, dc), 0.0f);
    }
    PixelBox Bounds() const
    {
        return BoxAround(std::min(x0, x1) - halfWidth, std::min(y0, y1) - halfWidth,
                         std::max(x0, x1) + halfWidth, std::max(y0, y1) + halfWidth);
    }
};

struct RoundRect {
    float x0, y0, x1, y1, radius;
    float operator()(float x, float y) const
    {
        const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
        const float qx = std::fabs(x - (x0 + hx)) - (hx - radius);
        const float qy = std::fabs(y - (y0 + hy)) - (hy - radius);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
               std::min(std::max(qx, qy), 0.0f) - radius;
    }
    PixelBox Bounds() const { return BoxAround(x0, y0, x1, y1); }
};

// The band of a rounded rectangle's outline, width w inward from its edge.
struct RoundRectFrame {
    RoundRect outer;
    float width;
    float operator()(float x, float y) const
    {
        const float d = outer(x, y);
        return std::fabs(d + width / 2) - width / 2;
    }
    PixelBox Bounds() const { return outer.Bounds(); }
};

// A band along a circular arc between two gauge directions (phi degrees, from phiFrom
// turning to phiTo), with round ends.
struct ArcBand {
    float cx, cy, r, halfWidth;
    double phiFrom, phiTo;
    float operator()(float x, float y) const
    {
        const double lo = std::min(phiFrom, phiTo), hi = std::max(phiFrom, phiTo);
        double phi = std::atan2(x - cx, y - cy) * 180 / std::numbers::pi; // gauge convention
        // Bring phi into the arc's turn when it lies on it.
        while (phi < lo)
            phi += 360;
        while (phi > lo + 360)
            phi -= 360;
        if (phi <= hi)
            return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
        const Direction a(lo), b(hi);
        const float da = std::hypot(x - (cx + a.dx * r), y - (cy + a.dy * r));
        const float db = std::hypot(x - (cx + b.dx * r), y - (cy + b.dy * r));
        return std::min(da, db) - halfWidth;
    }
    PixelBox Bounds() const
    {
        const float e = r + halfWidth;
        return BoxAround(cx - e, cy - e, cx + e, cy + e);
    }
};

// A convex polygon given clockwise or anticlockwise; inside where every edge agrees.
template <std::size_t N>
struct ConvexPolygon {
    std::array<float, 2 * N> points; // x0, y0, x1, y1, ...
    float operator()(float x, float y) const
    {
        float area = 0;
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t j = (i + 1) % N;
            area += points[2 * i] * points[2 * j + 1] - points[2 * j] * points[2 * i + 1];
        }
        const float orient = area > 0 ? 1.0f : -1.0f;
        float d = -1e9f;
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t j = (i + 1) % N;
            const float ex = points[2 * j] - points[2 * i], ey = points[2 * j + 1] - points[2 * i + 1];
            const float len = std::hypot(ex, ey);
            // Distance to the edge's line, positive on the inner side.
            const float side = orient * (ex * (y - points[2 * i + 1]) - ey * (x - points[2 * i])) / len;
            d = std::max(d, -side);
        }
        return d;
    }
    PixelBox Bounds() const
    {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (std::size_t i = 0; i < N; ++i) {
            x0 = std::min(x0, points[2 * i]);
            x1 = std::max(x1, points[2 * i]);
            y0 = std::min(y0, points[2 * i + 1]);
            y1 = std::max(y1, points[2 * i + 1]);
        }
        return BoxAround(x0, y0, x1, y1);
    }
};

// Where shape a is and shape b is not.
template <class A, class B>
struct Difference {
    A a;
    B b;
    float operator()(float x, float y) const { return std::max(a(x, y), -b(x, y)); }
    PixelBox Bounds() const { return a.Bounds(); }
};
