#pragma once
// The framework's application class: the application name (the executable's file name
// without its extension), the registry key and the profile integers kept in the
// registry under HKEY_CURRENT_USER \ "software" \ registry key \ profile name \ section,
// the main window, and the start-up that calls InitInstance.
#include "platform/window/WinTypes.h"

#include <filesystem>
#include <map>
#include <string>

class CWinApp {
public:
    // Without a name the application takes the executable's file name at start-up.
    explicit CWinApp(const wchar_t* lpszAppName = nullptr);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Sets the registry key name; the profile name becomes the application name.
    void SetRegistryKey(const wchar_t* lpszRegistryKey);

    // Opens or creates software \ key \ profile \ section (so a first read creates the
    // key path but no value), reads the 4-byte value whatever its type; the default when
    // the value is missing, a key cannot be opened, or no registry key is set.
    UINT GetProfileInt(const wchar_t* lpszSection, const wchar_t* lpszEntry, int nDefault);
    // Writes the value as REG_DWORD under the same keys; FALSE on failure.
    BOOL WriteProfileInt(const wchar_t* lpszSection, const wchar_t* lpszEntry, int nValue);

    // For this run only (a command-line choice): reads of the entry give nValue
    // while the stored value stays as it is. A write of the entry stores it and
    // ends the override.
    void OverrideProfileInt(const wchar_t* lpszEntry, int nValue);

    std::wstring m_pszAppName;
    std::wstring m_pszRegistryKey;
    std::wstring m_pszProfileName;
    CWnd* m_pMainWnd = nullptr;

private:
    std::map<std::wstring, UINT> m_profileOverrides; // entry names in lower case
};

// The application object of this process (the last one constructed and not yet
// destroyed), or nullptr.
CWinApp* AfxGetApp();

// The framework's start-up: names the application from the executable when it has no
// name, calls InitInstance, and (as InitInstance returns FALSE here: the dialog ran its
// own loop) ExitInstance. Returns the exit code.
int AfxWinMain(CWinApp& app);

// The executable's path the application name is taken from (by default the running
// program's, /proc/self/exe). Tests name another program file.
void AfxSetModuleFileName(const std::filesystem::path& path);
std::filesystem::path AfxGetModuleFileName();
