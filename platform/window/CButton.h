#pragma once
// The framework's button classes: a button control of the dialog template (push
// button, owner-drawn button or automatic check box) and the bitmap button with its
// four pictures.
#include "platform/gdi/GdiObjects.h"
#include "platform/window/CWnd.h"

#include <functional>

// The owner-draw record the model passes to DrawItem.
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_BUTTON;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;  // ODS_SELECTED while a press is held, ODS_FOCUS, ODS_DISABLED
    HWND hwndItem = nullptr;
    CDC* hDC = nullptr;  // the window surface
    RECT rcItem{};       // the button's rectangle on that surface (dialog client coordinates)
    std::uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

class CButton : public CWnd {
public:
    // BM_GETCHECK / BM_SETCHECK
    int GetCheck() const;
    void SetCheck(int nCheck);

    // Called by the model to draw an owner-drawn button (BS_OWNERDRAW), after the
    // dialog's own paint. The base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CBitmapButton : public CButton {
public:
    // Deletes the four current pictures, then loads the given resource bitmaps through
    // the resource loader: fails (FALSE) when the normal one cannot be loaded, leaving
    // the others empty; another that cannot be loaded leaves its slot empty. An id of 0
    // loads nothing into that slot.
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0,
                     UINT nIDBitmapResourceFocus = 0, UINT nIDBitmapResourceDisabled = 0);

    CBitmap m_bitmap;         // normal
    CBitmap m_bitmapSel;      // selected (pressed)
    CBitmap m_bitmapFocus;    // focused
    CBitmap m_bitmapDisabled; // disabled
};

// Loads resource bitmap `id` into `out`; false when the program has no such bitmap.
// The window model has no pictures of its own: the application registers the loader of
// its artwork (a test may register its own pictures). With none registered, or an empty
// one, nothing loads.
using ResourceBitmapLoader = std::function<bool(UINT id, CBitmap& out)>;
void SetResourceBitmapLoader(ResourceBitmapLoader loader);
bool LoadResourceBitmapInto(UINT id, CBitmap& out);

// Registers `loader` for the object's lifetime, then puts the earlier one back.
class ScopedResourceBitmapLoader {
public:
    explicit ScopedResourceBitmapLoader(ResourceBitmapLoader loader);
    ~ScopedResourceBitmapLoader();
    ScopedResourceBitmapLoader(const ScopedResourceBitmapLoader&) = delete;
    ScopedResourceBitmapLoader& operator=(const ScopedResourceBitmapLoader&) = delete;

private:
    ResourceBitmapLoader m_previous;
};
