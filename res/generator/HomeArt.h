#pragma once
// The brushed-metal background, the Home screen's pictures and the application icon.
#include "res/generator/Canvas.h"

Canvas PaintBackground(int width, int height);
Canvas PaintProductLogo(int width, int height, int s);
Canvas PaintInformationPanel(int width, int height, int s);
Canvas PaintApplicationIcon(int size);
