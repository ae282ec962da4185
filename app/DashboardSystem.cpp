/*
 * Builds the run's settings in declaration order: the font, window and shell installers each take
 * the member declared just before them, so that order must stay.
 */
#include "app/DashboardSystem.h"

#include "res/LoadResourceBitmap.h"

DashboardSystem::DashboardSystem(const DeviceProfile& device, const std::filesystem::path& hiveFile)
    : m_device(device),
      m_hive(hiveFile),
      m_installedFonts(m_fonts),
      m_installedWindows(m_windows),
      m_installedShell(m_shell),
      m_pictures(LoadArtworkBitmap)
{
}

DashboardSystem::~DashboardSystem() = default;

bool LoadArtworkBitmap(UINT id, CBitmap& out)
{
    return LoadResourceBitmap(out, static_cast<int>(id));
}
