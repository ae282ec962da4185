#pragma once
// The brushed-metal background, the Home screen's pictures and the application icon.
#include "res/generator/Canvas.h"

Canvas PaintBackground(int width, int height);
Canvas PaintProductLogo(int width, int height, int s);
Canvas PaintInformationPanel(int width, int height, int s);
// On its dark square, as the program's own 64-pixel picture (the window's icon).
Canvas PaintApplicationIcon(int size);
// The same dial alone on a transparent background, as 8-bit RGBA: the icon theme's.
std::vector<std::uint8_t> PaintApplicationIconRgba(int size);
