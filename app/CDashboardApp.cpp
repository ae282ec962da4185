#include "app/CDashboardApp.h"

#include "platform/window/EmulatedShell.h"
#include "ui/CDashboardDlg.h"

BOOL CDashboardApp::InitInstance()
{
    SHInitExtraControls();
    SetRegistryKey(REGISTRY_KEY_NAME);

    // The dialog lives only for this scope: destroying it destroys the receiver and its
    // reader, which writes the sentence log before the program ends.
    CDashboardDlg dlg;
    dlg.m_uncheckedUnits = m_uncheckedUnits;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
