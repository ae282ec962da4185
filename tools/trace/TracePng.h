#pragma once
// kelvane-trace --png: the chosen screen after the last tick, drawn as the window shows it.
#include "tools/trace/TraceJson.h"

#include <string>

// "satellite", "detail" or "home"; false for anything else.
bool IsTraceScreenName(const std::string& name);
// "WxH" with each side from 1 to 4096 pixels.
bool ParseTraceSize(const std::string& text, int* width, int* height);

// Writes the screen named `screen` for the tick's readings, satellites and units as a PNG
// file of width x height pixels; false with the reason in *error.
bool WriteTracePng(const std::string& path, const std::string& screen, int width, int height, const TraceTick& tick,
                   std::string* error);
