// The process-wide settings under one owner: a DashboardSystem installs every piece in one
// step, a nested one replaces them all and the earlier ones come back as they were, and
// without one the lower layers have no defaults that reach above them (no pictures, no
// shell rules).
#include "app/DashboardSystem.h"
#include "platform/window/CDialog.h"
#include "platform/window/CWinApp.h"
#include "platform/window/EmulatedShell.h"
#include "platform/window/WindowManager.h"
#include "res/ArtworkCatalogue.h"
#include "ui/DashboardShell.h"
#include "tests/support/DashboardTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

int SomePictureId()
{
    return ArtworkCatalogue().front().id;
}

bool PictureLoads(int id)
{
    CBitmap picture;
    return LoadResourceBitmapInto(static_cast<UINT>(id), picture) && picture.Width() > 0;
}

DeviceProfile Device(const char* name, const char* platformType, int orientationDegrees = 0)
{
    DeviceProfile profile;
    profile.name = name;
    profile.platformType = platformType;
    profile.orientationDegrees = orientationDegrees;
    return profile;
}

// What one installed system is seen as, through each layer's own accessor.
struct Seen {
    std::string device;
    std::filesystem::path hive;
    FontCache* fonts;
    WindowSystem* windows;
    BOOL platformType;
    bool pictures;
};

Seen Current()
{
    return {ActiveDevice().name,    RegistryHiveFile(), &CurrentFontCache(), &CurrentWindowSystem(),
            CurrentDashboardShell().HasPlatformType(), PictureLoads(SomePictureId())};
}

TEST(DashboardSystem, InstallsEveryPieceAndANestedOneReplacesThemAllUntilItEnds)
{
    TemporaryDirectory dir{"kelvane-system"};
    const Seen before = Current();
    {
        DashboardSystem outer(Device("outer", "PocketPC"), dir.Path() / "outer.ini");
        const Seen outerSeen = Current();
        EXPECT_EQ(outerSeen.device, "outer");
        EXPECT_EQ(outerSeen.hive, dir.Path() / "outer.ini");
        EXPECT_EQ(outerSeen.fonts, &outer.Fonts());
        EXPECT_EQ(outerSeen.windows, &outer.Windows());
        EXPECT_EQ(outerSeen.platformType, TRUE) << "the application's shell rules answer";
        EXPECT_TRUE(outerSeen.pictures) << "the program's artwork is registered";
        {
            // A device that names no platform type: the rules answer from it.
            DashboardSystem inner(Device("inner", ""), dir.Path() / "inner.ini");
            const Seen innerSeen = Current();
            EXPECT_EQ(innerSeen.device, "inner");
            EXPECT_EQ(innerSeen.hive, dir.Path() / "inner.ini");
            EXPECT_EQ(innerSeen.fonts, &inner.Fonts());
            EXPECT_EQ(innerSeen.windows, &inner.Windows());
            EXPECT_EQ(innerSeen.platformType, FALSE);
            EXPECT_TRUE(innerSeen.pictures);
        }
        const Seen back = Current();
        EXPECT_EQ(back.device, "outer");
        EXPECT_EQ(back.hive, dir.Path() / "outer.ini");
        EXPECT_EQ(back.fonts, &outer.Fonts());
        EXPECT_EQ(back.windows, &outer.Windows());
        EXPECT_EQ(back.platformType, TRUE);
    }
    const Seen after = Current();
    EXPECT_EQ(after.device, before.device);
    EXPECT_EQ(after.hive, before.hive);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.windows, before.windows);
}

TEST(DashboardSystem, WithoutOneTheLowerLayersHaveNoPicturesAndNoShellRules)
{
    // No default in the window model reaches into res/, and none in ui/ into app/.
    EXPECT_FALSE(PictureLoads(SomePictureId()));
    EXPECT_EQ(CurrentDashboardShell().HasPlatformType(), FALSE);
    CWnd window;
    CurrentDashboardShell().SetFullScreen(&window); // does nothing, and nothing breaks
    EXPECT_EQ(EmulatedShell().fullScreenCalls, 0);
}

TEST(DashboardSystem, EachStartsTheShellsRecordAfreshFromItsOwnDevice)
{
    TemporaryDirectory dir{"kelvane-system"};
    DashboardSystem outer(Device("outer", "PocketPC", 90), dir.Path() / "hive.ini");
    CWnd window;
    SHFullScreen(nullptr, SHFS_HIDETASKBAR);
    ASSERT_EQ(EmulatedShell().fullScreenCalls, 1);
    EXPECT_EQ(EmulatedShell().orientation, static_cast<DWORD>(DMDO_90));
    {
        DashboardSystem inner(Device("inner", "PocketPC", 0), dir.Path() / "hive.ini");
        EXPECT_EQ(EmulatedShell().fullScreenCalls, 0);
        EXPECT_EQ(EmulatedShell().orientation, static_cast<DWORD>(DMDO_0));
    }
    EXPECT_EQ(EmulatedShell().fullScreenCalls, 1) << "the outer record comes back as it was";
    EXPECT_EQ(EmulatedShell().orientation, static_cast<DWORD>(DMDO_90));
}

TEST(DashboardSystem, AFreshFontCacheMakesItsOwnRasterisersAndTheOuterOnesStay)
{
    TemporaryDirectory dir{"kelvane-system"};
    DashboardSystem outer(DeviceProfile{}, dir.Path() / "hive.ini");
    const FontRequest request;
    const auto outerFont = FontRasterizer::Create(request);
    ASSERT_NE(outerFont, nullptr);
    EXPECT_EQ(FontRasterizer::Create(request), outerFont) << "one rasteriser per description";
    {
        DashboardSystem inner(DeviceProfile{}, dir.Path() / "hive.ini");
        EXPECT_EQ(inner.Fonts().Size(), 0u);
        const auto innerFont = FontRasterizer::Create(request);
        EXPECT_NE(innerFont, outerFont);
        EXPECT_EQ(inner.Fonts().Size(), 1u);
    }
    EXPECT_EQ(FontRasterizer::Create(request), outerFont);
}

// The dialog asks the shell only through the installed interface.
class RecordingShell final : public DashboardShell {
public:
    BOOL HasPlatformType() override { return platformType; }
    void SetFullScreen(CWnd* pWnd) override
    {
        ++fullScreenCalls;
        lastWindow = pWnd;
    }
    void HideMenuBar(CWnd*) override { ++menuBarHides; }
    void ResetDisplayOrientation() override { ++orientationResets; }

    BOOL platformType = TRUE;
    int fullScreenCalls = 0;
    int menuBarHides = 0;
    int orientationResets = 0;
    CWnd* lastWindow = nullptr;
};

// The device names a platform type throughout; only the installed shell decides.
TEST(DashboardShell, TheDialogAsksTheInstalledShellAndNoOther)
{
    for (const BOOL platformType : {TRUE, FALSE}) {
        SCOPED_TRACE(platformType ? "shell names a platform type" : "shell names none");
        TestEnvironment env;
        CWinApp app{L"kelvane"};
        RecordingShell shell;
        shell.platformType = platformType;
        ScopedDashboardShell installed(shell);
        TestDashboard dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.PumpMessages();
        EXPECT_GT(shell.fullScreenCalls, 0);
        EXPECT_EQ(shell.lastWindow, &dlg);
        EXPECT_GT(shell.menuBarHides, 0);
        EXPECT_EQ(EmulatedShell().fullScreenCalls, 0) << "the application's rules are not reached";

        // OK on the focused Detail View: a switch with a platform type, the end without.
        dlg.m_btnDetail.SetFocus();
        Press(dlg, HostKey::Enter);
        EXPECT_EQ(dlg.HasEnded(), !platformType);
        EXPECT_EQ(dlg.detailDraws, platformType ? 1 : 0);
    }
}

} // namespace
