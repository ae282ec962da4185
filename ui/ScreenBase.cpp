#include "ui/ScreenBase.h"

#include <algorithm>

CScreenBase::~CScreenBase()
{
    m_dc.DeleteDC();
}

CDC* CScreenBase::Rebuild(const ScreenBaseKey& key)
{
    Clear();
    const int width = key.window.right - key.window.left;
    const int height = key.window.bottom;
    if (width <= 0 || height <= 0)
        return nullptr;
    if (m_bitmap.Width() != width || m_bitmap.Height() != height) {
        m_dc.DeleteDC();
        m_bitmap.DeleteObject();
        if (!m_bitmap.CreateBitmap(width, height, 1, 32, nullptr))
            return nullptr;
    } else {
        std::fill_n(m_bitmap.Bits(), static_cast<std::size_t>(width) * height, 0u);
    }
    if (!m_dc.IsCreated()) {
        if (!m_dc.CreateCompatibleDC(nullptr))
            return nullptr;
        m_dc.SelectObject(&m_bitmap);
    }
    m_key = key;
    m_bHeld = true;
    ++m_nRebuilds;
    return &m_dc;
}

void CScreenBase::CopyTo(CDC& buffer)
{
    if (m_bHeld)
        buffer.BitBlt(0, 0, m_bitmap.Width(), m_bitmap.Height(), &m_dc, 0, 0, SRCCOPY);
}

void CScreenBase::Clear()
{
    m_bHeld = false;
}
