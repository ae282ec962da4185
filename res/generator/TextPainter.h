#pragma once
// Text for the artwork, rendered by the platform's font rasteriser into coverage masks and
// blended onto a canvas.
#include <cstdint>
#include <string>
#include <vector>

#include "res/generator/Canvas.h"

struct InkMask {
    int width = 0;
    int height = 0;    // the font's cell height: ascent + descent
    int ascent = 0;    // baseline row from the top of the mask
    std::vector<std::uint8_t> coverage; // width * height, 0 to 255
    // Rows and columns that hold ink (all zero for empty text).
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

struct TextStyle {
    int cellHeight; // pixels, ascent + descent
    bool bold;
};

InkMask RenderText(const std::wstring& text, TextStyle style);

// Draws the mask with its ink box centred on (cx, cy).
void DrawTextCentred(Canvas& canvas, const std::wstring& text, TextStyle style, float cx, float cy,
                     Colour colour, float opacity = 1.0f);

// Draws the mask with the top-left corner of its cell at (x, y); returns the advance width.
int DrawTextAt(Canvas& canvas, const std::wstring& text, TextStyle style, int x, int y, Colour colour,
               float opacity = 1.0f);

// Width of the text's ink in pixels.
int TextInkWidth(const std::wstring& text, TextStyle style);
