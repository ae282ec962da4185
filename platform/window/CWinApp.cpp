/*
 * Registers the process's application object and keeps its names and its integer settings.
 * AfxWinMain fills in a missing name first, then runs InitInstance and ExitInstance, so
 * SetRegistryKey called from InitInstance finds a name to copy. Profile reads and writes depend on
 * that key and name; overrides held in memory shadow the stored values.
 */
#include "platform/window/CWinApp.h"

#include "core/TextFields.h"
#include "platform/registry/Registry.h"

#include <system_error>

namespace {
CWinApp* g_app = nullptr;
std::filesystem::path g_moduleFileName;

// Entry names match ignoring case, as the registry's value names do.
std::wstring EntryKey(const wchar_t* entry)
{
    std::wstring key = entry;
    for (wchar_t& c : key) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return key;
}
} // namespace

CWinApp::CWinApp(const wchar_t* lpszAppName)
{
    if (lpszAppName)
        m_pszAppName = lpszAppName;
    g_app = this;
}

CWinApp::~CWinApp()
{
    // An older object's end leaves a newer one registered.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetRegistryKey(const wchar_t* lpszRegistryKey)
{
    m_pszRegistryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    // Copied now: a later change of m_pszAppName does not reach the profile path.
    m_pszProfileName = m_pszAppName;
}

UINT CWinApp::GetProfileInt(const wchar_t* lpszSection, const wchar_t* lpszEntry, int nDefault)
{
    // A negative default wraps, -1 to the largest UINT; cast back to int it is -1 again.
    const UINT fallback = static_cast<UINT>(nDefault);
    if (m_pszRegistryKey.empty() || m_pszProfileName.empty() || !lpszSection || !lpszEntry)
        return fallback;
    const RegistryPath path{L"software", m_pszRegistryKey, m_pszProfileName, lpszSection};
    if (!RegCreateKeyPath(path))
        return fallback;
    // Looked up by entry alone, so an override holds in any section, but only once the key path
    // has opened.
    if (auto found = m_profileOverrides.find(EntryKey(lpszEntry)); found != m_profileOverrides.end())
        return found->second;
    return RegQueryDword(path, lpszEntry).value_or(fallback);
}

void CWinApp::OverrideProfileInt(const wchar_t* lpszEntry, int nValue)
{
    if (lpszEntry)
        m_profileOverrides[EntryKey(lpszEntry)] = static_cast<UINT>(nValue);
}

BOOL CWinApp::WriteProfileInt(const wchar_t* lpszSection, const wchar_t* lpszEntry, int nValue)
{
    if (m_pszRegistryKey.empty() || m_pszProfileName.empty() || !lpszSection || !lpszEntry)
        return FALSE;
    const RegistryPath path{L"software", m_pszRegistryKey, m_pszProfileName, lpszSection};
    if (!RegCreateKeyPath(path))
        return FALSE;
    // A path that fails to open leaves the override in force; past this point it ends even if the
    // store fails.
    m_profileOverrides.erase(EntryKey(lpszEntry));
    return RegSetDword(path, lpszEntry, static_cast<std::uint32_t>(nValue)) ? TRUE : FALSE;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

void AfxSetModuleFileName(const std::filesystem::path& path)
{
    g_moduleFileName = path;
}

std::filesystem::path AfxGetModuleFileName()
{
    if (!g_moduleFileName.empty())
        return g_moduleFileName;
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("kelvane") : self;
}

int AfxWinMain(CWinApp& app)
{
    // A program file "dash.bin" gives the name "dash".
    if (app.m_pszAppName.empty())
        app.m_pszAppName = BytesToWide(AfxGetModuleFileName().stem().string());
    // No frame window runs a loop of its own here: the dialog's modal run was the
    // program, whatever InitInstance answers.
    app.InitInstance();
    return app.ExitInstance();
}
