/*
 * Sets up and takes down the temporary device the dashboard tests run on, and reads its registry
 * file back as text.
 */
#include "tests/support/DashboardTestSupport.h"

#include <fstream>
#include <sstream>

TestEnvironment::TestEnvironment(DeviceProfile profile)
    : driver(std::make_shared<FakeGpsDriver>()), m_backend(driver)
{
    driver->openError = GPS_ERROR_BAD_NET_NAME; // a refused open gives a reason
    std::filesystem::create_directories(root / "device" / "Program Files" / "Wayfen");
    profile.deviceRoot = (root / "device").string();
    m_system = std::make_unique<DashboardSystem>(profile, root / "registry.ini");
    SetWindowClock(&clock);
}

TestEnvironment::~TestEnvironment()
{
    // The window host and clock are process-wide settings, so they are cleared before the objects
    // behind them go away.
    SetWindowHost(nullptr);
    SetWindowClock(nullptr);
    m_system.reset();
}

std::string TestEnvironment::HiveText() const
{
    std::ifstream in(root / "registry.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
