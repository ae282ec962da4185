#include "tests/support/DashboardTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

CTestEnvironment::CTestEnvironment(DeviceProfile profile)
    : driver(std::make_shared<CTestGpsDriver>()), m_backend(driver)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-app-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    root = pattern;
    std::filesystem::create_directories(root / "device" / "Program Files" / "Wayfen");
    profile.deviceRoot = (root / "device").string();
    SetActiveDevice(profile);
    ResetEmulatedShell();
    SetRegistryHiveFile(root / "registry.ini");
    SetWindowClock(&clock);
}

CTestEnvironment::~CTestEnvironment()
{
    SetWindowHost(nullptr);
    SetWindowClock(nullptr);
    SetRegistryHiveFile({});
    SetActiveDevice(DeviceProfile{});
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string CTestEnvironment::HiveText() const
{
    std::ifstream in(root / "registry.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
