/*
 * Keeps a button's check mark in its window state and reaches it through BM_GETCHECK and
 * BM_SETCHECK, so a derived WindowProc sees those calls too. Bitmap buttons fill their four
 * pictures through a single shared loader, which has to be registered before LoadBitmaps is
 * called.
 */
#include "platform/window/CButton.h"

#include <utility>

namespace {
ResourceBitmapLoader g_loader;
} // namespace

void SetResourceBitmapLoader(ResourceBitmapLoader loader)
{
    g_loader = std::move(loader);
}

bool LoadResourceBitmapInto(UINT id, CBitmap& out)
{
    // Emptied first, so that an id of 0 or a failed load does not leave the earlier picture in
    // place.
    out.DeleteObject();
    if (id == 0)
        return false;
    return g_loader && g_loader(id, out);
}

ScopedResourceBitmapLoader::ScopedResourceBitmapLoader(ResourceBitmapLoader loader)
    : m_previous(std::exchange(g_loader, std::move(loader)))
{
}

ScopedResourceBitmapLoader::~ScopedResourceBitmapLoader()
{
    // Nested scopes must end in reverse order, since each puts back the loader it found at its
    // start.
    g_loader = std::move(m_previous);
}

int CButton::GetCheck() const
{
    return const_cast<CButton*>(this)->SendMessage(BM_GETCHECK) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK:
        return m_state.check;
    case BM_SETCHECK:
        // Any value but BST_CHECKED, the indeterminate state included, is stored as unchecked.
        m_state.check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
        Invalidate(FALSE);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel,
                                UINT nIDBitmapResourceFocus, UINT nIDBitmapResourceDisabled)
{
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();
    if (!LoadResourceBitmapInto(nIDBitmapResource, m_bitmap))
        return FALSE;
    LoadResourceBitmapInto(nIDBitmapResourceSel, m_bitmapSel);
    LoadResourceBitmapInto(nIDBitmapResourceFocus, m_bitmapFocus);
    LoadResourceBitmapInto(nIDBitmapResourceDisabled, m_bitmapDisabled);
    return TRUE;
}
