#include "ui/ScreenBase.h"

#include <algorithm>
#include <utility>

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

void CScreenBase::Restore(CDC& buffer)
{
    const bool known = m_buffer == &buffer && m_bufferBitmap == buffer.GetCurrentBitmap();
    const std::vector<ScreenRect> drawnOver = std::move(m_drawnOver);
    ForgetBuffer();
    if (!m_bHeld)
        return;
    if (!known) {
        buffer.BitBlt(0, 0, m_bitmap.Width(), m_bitmap.Height(), &m_dc, 0, 0, SRCCOPY);
        return;
    }
    ++m_nPartialRestores;
    for (const ScreenRect& r : drawnOver) {
        // Within the base: what lies outside it was never copied from it.
        const int left = std::max(r.left, 0), top = std::max(r.top, 0);
        const int right = std::min(r.right, m_bitmap.Width()), bottom = std::min(r.bottom, m_bitmap.Height());
        if (left < right && top < bottom)
            buffer.BitBlt(left, top, right - left, bottom - top, &m_dc, left, top, SRCCOPY);
    }
}

void CScreenBase::DrewOver(CDC& buffer, std::vector<ScreenRect> rects)
{
    if (!m_bHeld)
        return;
    m_buffer = &buffer;
    m_bufferBitmap = buffer.GetCurrentBitmap();
    m_drawnOver = std::move(rects);
}

void CScreenBase::ForgetBuffer()
{
    m_buffer = nullptr;
    m_bufferBitmap = nullptr;
    m_drawnOver.clear();
}

void CScreenBase::Clear()
{
    m_bHeld = false;
    ForgetBuffer();
}
