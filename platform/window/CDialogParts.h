#pragma once
// What the dialog's own files share, and no one else: the off-screen surface it paints on,
// and how it reads the emulated display and its controls' styles.
#include "platform/gdi/CDC.h"
#include "platform/window/CDialog.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowHost.h"

struct CDialog::SurfaceState {
    CBitmap bitmap;
    CDC dc;
    // Made since the last paint: nothing of it is known yet, so that paint covers it all
    // and the host takes it whole.
    bool fresh = true;
    // The host the surface was last presented to.
    IWindowHost* presentedTo = nullptr;
    // The host whose picture the surface lies over (LendSurface), none for its own memory.
    IWindowHost* lentBy = nullptr;
};

// The dialogs' scale on the emulated display: 2 on a large screen (more than 500 pixels
// either way), as the handhelds' high-resolution shells scale dialogs, 1 otherwise.
inline int DisplayScale()
{
    const SIZE screen = EmulatedScreenSize();
    return screen.cx > 500 || screen.cy > 500 ? 2 : 1;
}

inline bool IsCheckBox(const CWnd* wnd)
{
    return (wnd->GetStyle() & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

inline bool IsOwnerDrawn(const CWnd* wnd)
{
    return (wnd->GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW;
}
