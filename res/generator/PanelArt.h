#pragma once
// The readout plates and the signal panel.
#include "res/generator/Canvas.h"

Canvas PaintPlate(int width, int height, int s);
Canvas PaintSignalPanel(int width, int height, int s);
