// The dialog's paint and surface: the off-screen bitmap it paints on, the paint of its
// update region, and the frame handed to the window host.
#include "platform/window/CDialog.h"

#include "platform/window/CDialogParts.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/WindowHost.h"

CPaintDC::CPaintDC(CWnd* pWnd)
{
    CreateCompatibleDC(nullptr);
    m_ps.hdc = this;
    auto* dialog = dynamic_cast<CDialog*>(pWnd);
    if (!dialog)
        return;
    if (CBitmap* surface = dialog->SurfaceBitmap(); surface && surface->IsCreated())
        SelectObject(surface);
    const RECT client = dialog->ClientRect();
    bool whole = false;
    if (dialog->m_painting.active) {
        whole = dialog->m_painting.whole;
        m_updateRects = dialog->m_painting.rects;
        m_ps.fErase = dialog->m_painting.erase ? TRUE : FALSE;
    } else {
        // Outside the model's paint: what is invalid now, which this paint validates.
        whole = dialog->m_state.update.IsWhole();
        m_updateRects = dialog->m_state.update.Rects(client.right, client.bottom);
        m_ps.fErase = dialog->m_state.erase ? TRUE : FALSE;
        dialog->ValidateRect(nullptr);
    }
    if (whole) {
        m_updateRects.assign(1, client);
    } else {
        SelectClipRects(m_updateRects);
    }
    for (const RECT& r : m_updateRects)
        m_ps.rcPaint = &r == &m_updateRects.front() ? r : BoundingBox(m_ps.rcPaint, r);
}

CPaintDC::~CPaintDC()
{
    DeleteDC();
}

void CDialog::EnsureSurface()
{
    const int width = m_state.rect.right - m_state.rect.left;
    const int height = m_state.rect.bottom - m_state.rect.top;
    CBitmap& bitmap = m_surface->bitmap;
    // Where the host shows the surface as it is, the surface is the host's picture: no
    // copy of its own, and nothing copied from it to the host.
    IWindowHost* host = GetWindowHost();
    LentSurface lent;
    if (host && width > 0 && height > 0)
        lent = host->LendSurface(width, height, m_surface->lentBy == host ? bitmap.Bits() : nullptr);
    const bool fits = bitmap.IsCreated() && bitmap.Width() == width && bitmap.Height() == height;
    if (fits && (lent.pixels ? m_surface->lentBy == host && bitmap.Bits() == lent.pixels : !m_surface->lentBy))
        return;
    m_surface->dc.DeleteDC();
    bitmap.DeleteObject();
    m_surface->lentBy = nullptr;
    if (width <= 0 || height <= 0)
        return;
    m_surface->fresh = true;
    bool made = false;
    if (lent.pixels && bitmap.CreateOver(width, height, lent.pixels, std::move(lent.keeper))) {
        made = true;
        m_surface->lentBy = host;
    } else {
        made = bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    }
    if (made && m_surface->dc.CreateCompatibleDC(nullptr))
        m_surface->dc.SelectObject(&bitmap);
}

const CBitmap& CDialog::Surface() const
{
    return m_surface->bitmap;
}

CBitmap* CDialog::SurfaceBitmap()
{
    EnsureSurface();
    return &m_surface->bitmap;
}

CDC* CDialog::SurfaceDC()
{
    EnsureSurface();
    return m_surface->dc.IsCreated() ? &m_surface->dc : nullptr;
}

void CDialog::PaintNow()
{
    EnsureSurface();
    const RECT client = ClientRect();
    // The paint covers the update region as it stands; what its handlers invalidate
    // waits for the next one.
    Painting painting;
    painting.active = true;
    painting.whole = m_state.update.IsWhole() || m_surface->fresh;
    painting.erase = m_state.erase;
    if (!painting.whole)
        painting.rects = m_state.update.Rects(client.right, client.bottom);
    m_state.update.Clear();
    m_state.erase = false;
    m_surface->fresh = false;
    m_painting = painting;
    struct EndPainting {
        Painting& painting;
        ~EndPainting() { painting = Painting{}; }
    } endPainting{m_painting};

    CDC* dc = m_surface->dc.IsCreated() ? &m_surface->dc : nullptr;
    if (dc && !painting.whole)
        dc->SelectClipRects(painting.rects);
    if (painting.erase)
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc));
    SendMessage(WM_PAINT);
    if (!m_hWnd)
        return;
    // The handler may have resized the window (full screen); its controls draw on the
    // surface the next paint makes.
    if (dc && m_surface->bitmap.Width() == m_state.rect.right - m_state.rect.left &&
        m_surface->bitmap.Height() == m_state.rect.bottom - m_state.rect.top)
        DrawControls(*dc, painting.whole ? nullptr : &painting.rects);
    if (dc)
        dc->RemoveClip();
    ++m_nPaints;
    m_lastPaintRects = painting.rects;
    IWindowHost* host = GetWindowHost();
    if (!host || !m_surface->bitmap.IsCreated())
        return;
    // A host that has not seen this surface before (or a surface the paint made anew)
    // takes all of it.
    const bool known = !painting.whole && !m_surface->fresh && m_surface->presentedTo == host;
    m_surface->presentedTo = host;
    SurfaceView view{m_surface->bitmap.Bits(), m_surface->bitmap.Width(), m_surface->bitmap.Height(),
                     m_surface->bitmap.Width()};
    if (known)
        view.changed = painting.rects;
    host->Present(view);
}
