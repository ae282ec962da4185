#pragma once
// The application object: names the registry key, runs the dashboard dialog modally
// and ends when it closes. The executable defines the one instance and passes it to
// AfxWinMain (platform/window/CWinApp.h).
#include "platform/window/CWinApp.h"
#include "ui/DisplayUnits.h"

// The registry key name (the framework's application key is software \ this \ profile).
inline constexpr wchar_t REGISTRY_KEY_NAME[] = L"Kelvane";

class CDashboardApp : public CWinApp {
public:
    CDashboardApp() = default;
    BOOL InitInstance() override;

    // What the dialog's unticked "Use metric system" box shows this run.
    DisplayUnits m_uncheckedUnits = DisplayUnits::Imperial;
};
