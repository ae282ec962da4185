#pragma once
// The round dials: compass, speedometer, altimeter, fix dial and sky plot.
#include "res/generator/Canvas.h"

Canvas PaintCompassDial(int size, int s);
Canvas PaintSpeedometerDial(int size, int s);
Canvas PaintAltimeterDial(int size, int s);
Canvas PaintFixDial(int size, int s, bool fixLamp);
Canvas PaintSkyPlotDial(int size, int s);
