#include "app/CDashboardApp.h"

#include "core/Notice.h"
#include "platform/registry/Registry.h"
#include "platform/window/EmulatedShell.h"
#include "ui/CDashboardDlg.h"

BOOL CDashboardApp::InitInstance()
{
    SHInitExtraControls();
    SetRegistryKey(REGISTRY_KEY_NAME);
    // A hand-written setting in the wrong place would otherwise do nothing, unexplained.
    const RegistryPath settings{L"software", m_pszRegistryKey, m_pszProfileName, m_pszAppName};
    for (const std::string& line : UnreadHiveEntries(settings, {METRIC_VALUE_NAME}))
        Notice(line);

    // The dialog lives only for this scope: destroying it destroys the receiver and its
    // reader, which writes the sentence log before the program ends.
    CDashboardDlg dlg;
    dlg.m_uncheckedUnits = m_uncheckedUnits;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
