// Text on the context: ExtTextOutW, DrawTextW and measuring.
#include "platform/gdi/CDC.h"

#include "platform/gdi/FontRasterizer.h"
#include "platform/gdi/RasterTarget.h"

bool CDC::ExtTextOutW(int, int, UINT, const RECT*, const wchar_t*, UINT, const int*) { return false; }
int CDC::DrawTextW(const wchar_t*, int, RECT*, UINT) { return 0; }
SIZE CDC::GetTextExtentPoint32W(const wchar_t*, int) const { return SIZE{}; }
bool CDC::GetTextMetricsW(TEXTMETRICW*) const { return false; }
