#pragma once
// Where the emulated screen goes in the host window, and where a host window
// goes on the desktop. Pure arithmetic, kept apart from SDL so it is tested directly.
#include <cstdint>
#include <optional>
#include <vector>

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelRect&) const = default;
};

struct ScreenPixel {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPixel&) const = default;
};

// The largest rectangle of the screen's proportions centred in an area of
// areaW x areaH: bars fill the rest (letterbox or pillarbox).
PixelRect FitScreen(int areaW, int areaH, int screenW, int screenH);

// A point of the window (whose drawable area is areaW x areaH) on the emulated
// screen, or nullopt in the bars outside it.
std::optional<ScreenPixel> WindowToScreen(double x, double y, int areaW, int areaH, int screenW, int screenH);

// The picture turned clockwise by rotation degrees (0, 90, 180 or 270; anything
// else counts as 0), for a screen shown on a panel mounted on its side or upside
// down. A quarter turn swaps the sides of what is shown.
struct ShownSize {
    int w = 0;
    int h = 0;
    bool operator==(const ShownSize&) const = default;
};
ShownSize RotatedSize(int screenW, int screenH, int rotation);

// The pixel of the emulated screen that the turned picture shows at (x, y).
ScreenPixel ShownToScreen(int x, int y, int screenW, int screenH, int rotation);

// A point of the window on the emulated screen through the turn, or nullopt in the bars.
std::optional<ScreenPixel> WindowToScreen(double x, double y, int areaW, int areaH, int screenW, int screenH,
                                          int rotation);

// The screen a full-screen window shows on a display of displayW x displayH with the
// picture turned by rotation: the display's own size turned back, so the screen is laid
// out for the panel and fills it, where that is portrait or square (the screens have no
// landscape layout). A display that stays wider than tall keeps the screen given
// (fills false), letterboxed. Each side is at most maxSide.
struct KioskScreen {
    int w = 0;
    int h = 0;
    bool fills = false;
    bool operator==(const KioskScreen&) const = default;
};
KioskScreen KioskScreenSize(int displayW, int displayH, int rotation, int screenW, int screenH, int maxSide = 4096);

// Copies a screen of screenW x screenH pixels (row stride `stride`) turned by
// rotation into `shown`, of RotatedSize pixels, row by row.
void RotatePixels(const std::uint32_t* screen, int screenW, int screenH, int stride, int rotation,
                  std::uint32_t* shown);

// The rectangle of the turned picture that shows the screen's rectangle r.
PixelRect ScreenToShownRect(const PixelRect& r, int screenW, int screenH, int rotation);

// Copies only the screen's rectangle r, turned, into its place in `shown` (of
// RotatedSize pixels, row by row), for a frame where only r changed.
void RotatePixelsIn(const std::uint32_t* screen, int screenW, int screenH, int stride, int rotation, const PixelRect& r,
                    std::uint32_t* shown);

// The desktop window for a screen: scale > 0 multiplies the screen size; scale 0 (fit)
// takes the largest whole multiple that fits the desktop's work area (workW x workH) with
// room (frameW x frameH) for the window manager's frame and title, so pixels stay square
// and sharp; one to one where the screen fits the work area itself, if not the room; a
// reduction to the room otherwise. An unknown work area (0) is one to one.
struct WindowSize {
    int w = 0;
    int h = 0;
    double scale = 1.0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize DesktopWindowSize(int screenW, int screenH, double scale, int workW, int workH, int frameW, int frameH);

// The smallest desktop window the user may size one to: a quarter of the screen each way.
ShownSize SmallestWindowSize(int shownW, int shownH);

// Brings `shown` (row stride shownStride) up to `frame` (row stride frameStride), both
// w x h pixels, copying only the pixels that differ, and returns the rectangles that
// changed (empty when nothing did) for the window system to send on. Runs of changed
// rows make one rectangle each, as wide as their changes; past maxRects the rest
// join the last one.
std::vector<PixelRect> CopyChangedPixels(const std::uint32_t* frame, int frameStride, std::uint32_t* shown,
                                         int shownStride, int w, int h, std::size_t maxRects = 32);
