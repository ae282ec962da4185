// The "Metric" setting through the dialog and the application object, on a temporary
// registry hive: the stored value picks the check box, a toggle stores exactly 0 or 1,
// and the key path is named after the executable.
#include "tests/support/DashboardTestSupport.h"

#include "app/CDashboardApp.h"
#include "platform/window/CWinApp.h"
#include "tests/support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// The path under HKEY_CURRENT_USER: software, the name given to SetRegistryKey, the application's
// name, then the section, which here repeats the application's name.
const RegistryPath KELVANE_KEY{L"software", L"Kelvane", L"kelvane", L"kelvane"};

// Looks for the key's header in the hive text, so a key without values is found too. The brackets
// make the whole path match: a longer key below it does not count.
bool HiveHasKey(const TestEnvironment& env, const std::string& path)
{
    return env.HiveText().find("[" + path + "]") != std::string::npos;
}

TEST(MetricSetting, TheStoredValueChoosesTheCheckBox)
{
    struct Case {
        const char* name;
        std::optional<std::uint32_t> stored;
        int check;
    };
    // Of these stored values only 0 clears the box, and a missing value counts as checked. 7 would
    // fail a comparison with 1, and 0xFFFFFFFF would also fail a signed test for above zero.
    const Case cases[] = {
        {"missing", std::nullopt, BST_CHECKED},
        {"0", 0u, BST_UNCHECKED},
        {"1", 1u, BST_CHECKED},
        {"7", 7u, BST_CHECKED},
        {"0xFFFFFFFF", 0xFFFFFFFFu, BST_CHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a value stored by one case cannot show up in the next.
        TestEnvironment env;
        if (c.stored) {
            ASSERT_TRUE(RegSetDword(KELVANE_KEY, L"Metric", *c.stored));
        }
        // The dialog is not handed this object but finds it through shared state, so it must
        // exist, with its registry key set, before Create reads the setting.
        CWinApp app(L"kelvane");
        app.SetRegistryKey(L"Kelvane");
        TestDashboard dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.m_chkMetric.GetCheck(), c.check);
        // Reading stores nothing.
        EXPECT_EQ(RegQueryDword(KELVANE_KEY, L"Metric"), c.stored);
    }
}

TEST(MetricSetting, AToggleStoresExactlyZeroOrOne)
{
    TestEnvironment env;
    ASSERT_TRUE(RegSetDword(KELVANE_KEY, L"Metric", 7));
    CWinApp app(L"kelvane");
    app.SetRegistryKey(L"Kelvane");
    TestDashboard dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.PumpMessages();
    // Only the box Home shows takes the key.
    dlg.OnHome();
    dlg.m_chkMetric.SetFocus();
    dlg.PumpMessages();
    // The stored 7 shows as checked, so the first press clears the box and stores 0, the second
    // stores 1 and the third 0. The 7 never comes back.
    const std::uint32_t expected[] = {0, 1, 0};
    for (std::uint32_t value : expected) {
        Press(dlg, HostKey::Space);
        EXPECT_EQ(RegQueryDword(KELVANE_KEY, L"Metric"), value);
        EXPECT_EQ(dlg.m_chkMetric.GetCheck(), value ? BST_CHECKED : BST_UNCHECKED);
    }
    EXPECT_NE(env.HiveText().find("Metric=dword:00000000"), std::string::npos);
}

// No CWinApp exists here. The box still starts checked and toggles, but registry.ini must not
// appear at all, not even for an empty key path.
TEST(MetricSetting, WithoutAnApplicationObjectTheDefaultAppliesAndNothingIsStored)
{
    TestEnvironment env;
    TestDashboard dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.m_chkMetric.GetCheck(), BST_CHECKED);
    dlg.OnHome();
    dlg.m_chkMetric.SetFocus();
    Press(dlg, HostKey::Space);
    EXPECT_EQ(dlg.m_chkMetric.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(std::filesystem::exists(env.root / "registry.ini"));
}

TEST(ProfileFunctions, ReadCreatesTheKeyPathWriteStoresADword)
{
    TestEnvironment env;
    CWinApp app(L"dash");
    EXPECT_EQ(app.GetProfileInt(L"dash", L"Metric", 5), 5u) << "no registry key set";
    app.SetRegistryKey(L"Kelvane");
    EXPECT_EQ(app.m_pszProfileName, L"dash");
    // Nothing is stored yet, so the default of 1 comes back; the next two checks show the key path
    // made without a "Metric" entry.
    EXPECT_EQ(app.GetProfileInt(L"dash", L"Metric", 1), 1u);
    EXPECT_TRUE(HiveHasKey(env, "HKEY_CURRENT_USER\\software\\Kelvane\\dash\\dash"));
    EXPECT_EQ(env.HiveText().find("Metric"), std::string::npos);
    EXPECT_TRUE(app.WriteProfileInt(L"dash", L"Metric", 0));
    // The default passed is 1, so 0 can only be the value just written.
    EXPECT_EQ(app.GetProfileInt(L"dash", L"Metric", 1), 0u);
    EXPECT_EQ(RegQueryDword({L"software", L"Kelvane", L"dash", L"dash"}, L"Metric"), 0u);
}

TEST(ProfileFunctions, AnOverrideHoldsForTheRunAndLeavesTheStoredValue)
{
    TestEnvironment env;
    CWinApp app(L"kelvane");
    app.SetRegistryKey(L"Kelvane");
    ASSERT_TRUE(RegSetDword(KELVANE_KEY, L"Metric", 1));
    // The stored value and the default passed below are both 1, so the 0 that comes back can only
    // be the override.
    app.OverrideProfileInt(L"Metric", 0);
    EXPECT_EQ(app.GetProfileInt(L"kelvane", L"metric", 1), 0u) << "entry names match ignoring case";
    EXPECT_EQ(RegQueryDword(KELVANE_KEY, L"Metric"), 1u) << "the stored value is untouched";
    EXPECT_EQ(app.GetProfileInt(L"kelvane", L"Other", 9), 9u) << "other entries read as stored";

    // The dashboard shows the run's choice, and stores nothing for it.
    {
        TestDashboard dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.m_chkMetric.GetCheck(), BST_UNCHECKED);
    }
    EXPECT_EQ(RegQueryDword(KELVANE_KEY, L"Metric"), 1u);

    // A write is the user's own choice: it is stored and the override ends.
    EXPECT_TRUE(app.WriteProfileInt(L"kelvane", L"Metric", 1));
    // Set again right before another write. The last read passes 0 as its default, so the 1 it
    // gets is neither the override nor the default but the stored value.
    app.OverrideProfileInt(L"Metric", 0);
    EXPECT_TRUE(app.WriteProfileInt(L"kelvane", L"Metric", 1));
    EXPECT_EQ(app.GetProfileInt(L"kelvane", L"Metric", 0), 1u);
}

// The application object's whole run: a scripted session of the dashboard under a
// given executable name, optionally toggling the unit box right after start-up (the
// switch left it enabled and focused).
struct RunResult {
    BOOL initInstance = TRUE;
    // The -1 here and below is neither the expected exit code nor a check state, so a run that
    // never fills them in fails the checks.
    int exitCode = -1;
    int checkDuringRun = -1;
    bool mainWindowWasDialog = false;
    // Starts true so that a script step that never ran fails the EXPECT_FALSE on it.
    bool logExistedDuringRun = true;
};

// Queues the whole session on the host first, then hands control to AfxWinMain, which plays it.
// The steps capture app and result by reference and run only inside that call.
RunResult RunApplication(TestEnvironment& env, const std::filesystem::path& executable, bool toggle = false)
{
    RunResult result;
    ScriptedHost host(env.clock);
    SetWindowHost(&host);
    // The file name without folder and extension becomes the application's name and so picks the
    // key path: /home/user/dash.exe gives dash.
    AfxSetModuleFileName(executable);
    CDashboardApp app;
    // The main window is looked up inside the step because it exists only while the application
    // runs. The box is sampled here before the optional toggle.
    host.ThenRun([&] {
        auto* dlg = dynamic_cast<CDashboardDlg*>(app.m_pMainWnd);
        result.mainWindowWasDialog = dlg != nullptr;
        if (dlg)
            result.checkDuringRun = dlg->m_chkMetric.GetCheck();
    });
    if (toggle) {
        // The box takes the key only where the Home screen shows it.
        host.ThenRun([&] {
            if (auto* dlg = dynamic_cast<CDashboardDlg*>(app.m_pMainWnd)) {
                dlg->OnHome();
                dlg->m_chkMetric.SetFocus();
            }
        });
        host.Then(HostEvent::KeyPress(HostKey::Space));
    }
    // The log is looked for while the dialog is still running; the Escape queued next ends the
    // session and lets AfxWinMain return.
    host.ThenWait(1500ms).ThenRun([&] { result.logExistedDuringRun = std::filesystem::exists(env.SentenceLog()); });
    host.Then(HostEvent::KeyPress(HostKey::Escape));
    result.exitCode = AfxWinMain(app);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.m_pszRegistryKey, L"Kelvane");
    EXPECT_EQ(app.m_pszProfileName, app.m_pszAppName);
    AfxSetModuleFileName({});
    // The host is a local of this function; left installed, the pointer would dangle after the
    // return.
    SetWindowHost(nullptr);
    return result;
}

TEST(DashboardApp, RunsTheDialogAsItsMainWindowAndEndsWithTheLogWritten)
{
    TestEnvironment env;
    const RunResult run = RunApplication(env, "/usr/bin/kelvane");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.mainWindowWasDialog);
    EXPECT_EQ(run.checkDuringRun, BST_CHECKED);
    EXPECT_FALSE(run.logExistedDuringRun);
    EXPECT_TRUE(std::filesystem::exists(env.SentenceLog()));
    EXPECT_EQ(env.driver->closeCalls, 1);
    // A first run creates the key path but stores no value.
    EXPECT_TRUE(HiveHasKey(env, "HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane"));
    EXPECT_EQ(RegQueryDword(KELVANE_KEY, L"Metric"), std::nullopt);
}

TEST(DashboardApp, AnotherExecutableNameReadsAndWritesAnotherKeyPath)
{
    TestEnvironment env;
    ASSERT_TRUE(RegSetDword(KELVANE_KEY, L"Metric", 0));
    // The folder differs from the other runs but the file name is the same, so the same key path
    // is read.
    EXPECT_EQ(RunApplication(env, "/opt/kelvane/kelvane").checkDuringRun, BST_UNCHECKED);

    const RegistryPath dashKey{L"software", L"Kelvane", L"dash", L"dash"};
    // The box is sampled before the scripted Space, so this run reports the default although it
    // then stores 0 under dash.
    const RunResult run = RunApplication(env, "/home/user/dash.exe", true);
    EXPECT_EQ(run.checkDuringRun, BST_CHECKED) << "a new key path starts with the default";
    EXPECT_EQ(RegQueryDword(dashKey, L"Metric"), 0u);
    EXPECT_EQ(RegQueryDword(KELVANE_KEY, L"Metric"), 0u);
    EXPECT_EQ(RunApplication(env, "/home/user/dash.exe").checkDuringRun, BST_UNCHECKED);
}

// No window host is installed here. The run still returns 0, and it ends without opening the
// driver.
TEST(DashboardApp, WithoutADisplayTheRunFailsQuietlyAndStillEnds)
{
    TestEnvironment env;
    AfxSetModuleFileName("/usr/bin/kelvane");
    CDashboardApp app;
    EXPECT_EQ(AfxWinMain(app), 0);
    EXPECT_EQ(env.driver->openCalls, 0);
    AfxSetModuleFileName({});
}

} // namespace
