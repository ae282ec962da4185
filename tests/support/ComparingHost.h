#pragma once
// A window host that keeps the frame it was last shown and checks each new one against it:
// every pixel that changed must lie in the rectangles Present was given (none given: the
// whole frame is taken, nothing to check). It counts the changed pixels left out.
#include "platform/window/UpdateRegion.h"
#include "platform/window/WindowHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class ComparingHost final : public IWindowHost {
public:
    bool WaitEvent(HostEvent*, std::optional<std::chrono::milliseconds>) override { return false; }
    void SetBusyCursor(bool) override {}
    void Present(const SurfaceView& view) override
    {
        ++presents;
        lastChanged.assign(view.changed.begin(), view.changed.end());
        if (!view.changed.empty()) {
            ++partialPresents;
            EXPECT_EQ(static_cast<std::size_t>(view.width) * view.height, shown.size()) << "rectangles for a new size";
            for (std::size_t a = 0; a < lastChanged.size(); ++a) {
                const RECT& r = lastChanged[a];
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= view.width && r.bottom <= view.height &&
                            r.left < r.right && r.top < r.bottom)
                    << "rectangle " << a << " empty or outside the surface";
                for (std::size_t b = a + 1; b < lastChanged.size(); ++b)
                    EXPECT_FALSE(Overlaps(r, lastChanged[b])) << "rectangles " << a << " and " << b << " overlap";
            }
            for (int y = 0; y < view.height; ++y)
                for (int x = 0; x < view.width; ++x)
                    if (view.pixels[static_cast<std::size_t>(y) * view.stride + x] !=
                            shown[static_cast<std::size_t>(y) * view.width + x] &&
                        !Holds(x, y))
                        ++missed;
        }
        shown.resize(static_cast<std::size_t>(view.width) * view.height);
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                shown[static_cast<std::size_t>(y) * view.width + x] =
                    view.pixels[static_cast<std::size_t>(y) * view.stride + x];
    }

    // The area of the last rectangles given; 0 when the frame went whole.
    long long LastChangedArea() const
    {
        long long area = 0;
        for (const RECT& r : lastChanged)
            area += Area(r);
        return area;
    }

    int presents = 0;
    int partialPresents = 0;
    long missed = 0; // changed pixels outside the rectangles given, over all presents
    std::vector<RECT> lastChanged;
    std::vector<std::uint32_t> shown;

private:
    bool Holds(int x, int y) const
    {
        for (const RECT& r : lastChanged)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    }
};
