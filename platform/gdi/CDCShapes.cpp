// Lines, polygons, ellipses and filled rectangles.
#include "platform/gdi/CDC.h"

#include "platform/gdi/RasterTarget.h"

bool CDC::MoveToEx(int x, int y, POINT* previous)
{
    if (!m_bCreated)
        return false;
    if (previous)
        *previous = m_ptCurrent;
    m_ptCurrent = POINT{x, y};
    return true;
}

bool CDC::LineTo(int x, int y)
{
    if (!m_bCreated)
        return false;
    m_ptCurrent = POINT{x, y};
    return m_surface != nullptr;
}

bool CDC::Polygon(const POINT*, int) { return false; }
bool CDC::Ellipse(int, int, int, int) { return false; }
bool CDC::Rectangle(int, int, int, int) { return false; }
void CDC::FillSolidRect(const RECT&, COLORREF) {}
void CDC::FillSolidRect(int, int, int, int, COLORREF) {}
bool CDC::FillRect(const RECT&, CBrush*) { return false; }
