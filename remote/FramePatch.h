#pragma once
// What changed between two frames of a screen, as a few rectangles, and those rectangles'
// pixels stacked one under the other in one picture: what a browser that shows the first
// frame needs to show the second.
#include "platform/gdi/GdiObjects.h"

#include <string>
#include <vector>

struct PatchRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PatchRect&) const = default;
};

// Bands of BAND_ROWS rows compared pixel by pixel; each run of changed bands one rectangle,
// as wide as its changes. Empty when nothing changed.
inline constexpr int BAND_ROWS = 16;
std::vector<PatchRect> ChangedRects(const CBitmap& before, const CBitmap& after);

// The rectangles of `after` stacked top to bottom at x = 0 into *stacked; false when the two
// are not the same size or the change covers more than half the frame (then the whole frame
// costs no more). *rects lists them as "x,y,w,h;x,y,w,h".
bool MakePatch(const CBitmap& before, const CBitmap& after, CBitmap* stacked, std::string* rects);
