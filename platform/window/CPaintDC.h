#pragma once
// The framework's paint context: a context on the window surface of the window being
// painted (client coordinates), for the length of a WM_PAINT handler. Made during the
// model's paint it covers that paint's update region: m_ps.rcPaint is the region's
// bounding box, UpdateRects() its rectangles, and the context is clipped to them (a whole
// window's paint is not clipped). Made outside a paint it takes the window's current
// update region and validates it, as BeginPaint does.
#include "platform/gdi/CDC.h"
#include "platform/window/CWnd.h"

#include <vector>

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();

    PAINTSTRUCT m_ps;
    // The update region's rectangles, none overlapping; the whole client area when the
    // whole window is painted; empty when nothing needs a paint.
    const std::vector<RECT>& UpdateRects() const { return m_updateRects; }

private:
    std::vector<RECT> m_updateRects;
};
