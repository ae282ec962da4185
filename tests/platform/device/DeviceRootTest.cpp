// Where the device's files live when the profile names no root, and the program
// folder made there: never a folder other users share, and private to the user.
#include "platform/device/ActiveDevice.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets or removes (nullptr) an environment variable for the object's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        // The value is copied into a string before anything is changed, because the pointer from
        // getenv may no longer hold after setenv or unsetenv.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // A variable that did not exist before is removed again instead of being set to "", since
        // the cases below tell an unset variable from an empty one.
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// The home directory in the password entry of the real user id, or "" when there is no entry or it
// names none. The result is a copy, as getpwuid may reuse its storage on the next call.
std::string PasswordHome()
{
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The active device outlives a single test, so it is put back to a default profile both
        // before and after each one.
        SetActiveDevice(DeviceProfile{});
    }
    void TearDown() override
    {
        SetActiveDevice(DeviceProfile{});
    }
    // Must stay declared before m_dir, which is initialised from it.
    TemporaryDirectory m_temporary{"kelvane-root"};
    const fs::path m_dir = m_temporary.Path();
};

TEST_F(DeviceRootTest, ComesFromTheProfileThenXdgDataHomeThenHomeThenThePasswordDatabase)
{
    const std::string data = (m_dir / "data").string();
    const std::string home = (m_dir / "home").string();
    struct Case {
        const char* name;
        const char* profileRoot;
        const char* xdgDataHome;
        const char* homeVariable;
        std::string expected;
    };
    const std::string passwordHome = PasswordHome();
    // With an empty home the last two cases would expect a path starting at "/.local".
    ASSERT_FALSE(passwordHome.empty()) << "this user has no entry in the password database";
    // Going down the table, sources are taken away one at a time. With XDG_DATA_HOME "data" and
    // HOME "<dir>/home", the expected root is "<dir>/home/.local/share/kelvane/device".
    const Case cases[] = {
        {"the profile's root", "/srv/handheld", data.c_str(), home.c_str(), "/srv/handheld"},
        {"XDG_DATA_HOME", nullptr, data.c_str(), home.c_str(), data + "/kelvane/device"},
        {"a relative XDG_DATA_HOME is ignored", nullptr, "data", home.c_str(), home + "/.local/share/kelvane/device"},
        {"HOME", nullptr, nullptr, home.c_str(), home + "/.local/share/kelvane/device"},
        {"the password database", nullptr, nullptr, nullptr, passwordHome + "/.local/share/kelvane/device"},
        {"an empty HOME", nullptr, "", "", passwordHome + "/.local/share/kelvane/device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are restored at the end of each pass, even when an ASSERT leaves the test
        // early.
        ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        ScopedVariable homeVariable("HOME", c.homeVariable);
        DeviceProfile profile;
        if (c.profileRoot)
            profile.deviceRoot = c.profileRoot;
        SetActiveDevice(profile);
        std::optional<fs::path> root = DeviceRoot();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->string(), c.expected);
        auto log = ResolveDevicePath(L"\\Program Files\\Wayfen\\GPSdata.txt");
        ASSERT_TRUE(log);
        EXPECT_EQ(log->string(), c.expected + "/Program Files/Wayfen/GPSdata.txt");
    }
}

// A user with no home anywhere gets no device root at all, not a shared folder such as
// /tmp where another user could plant links: no path resolves and no folder is made.
// Run as a user the password database does not know, in a child process.
TEST_F(DeviceRootTest, WithoutAnyHomeThereIsNoRootAndNothingIsMade)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become a user with no password entry";
    // Counts up from 64000 to the first uid that has no password entry.
    uid_t stranger = 64000;
    while (getpwuid(stranger))
        ++stranger;
    // Giving up root cannot be undone, so only the child does it and the test process keeps its
    // user and environment.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        // The group goes first: once setuid has dropped root, setgid would be refused.
        if (setgid(stranger) != 0 || setuid(stranger) != 0)
            _exit(10);
        // The child reports through its exit code, and _exit skips the exit handlers it inherited
        // from the test process.
        if (DeviceRoot())
            _exit(11);
        if (ResolveDevicePath(L"\\Program Files\\Wayfen\\GPSdata.txt"))
            _exit(12);
        std::string error;
        if (InstallProgramFolder(&error) || error.find("no home directory") == std::string::npos)
            _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot switch user, 11: a root, 12: a path, 13: a folder or no reason";
}

mode_t ModeOf(const fs::path& path)
{
    // The mask drops the file type bits. A path that cannot be read gives 0, which matches none of
    // the modes expected below.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(DeviceRootTest, EveryFolderTheInstallMakesIsPrivateAndExistingOnesAreLeftAlone)
{
    fs::create_directory(m_dir / "shared");
    fs::permissions(m_dir / "shared", fs::perms(0755));
    const fs::path root = m_dir / "shared" / "a" / "device";
    DeviceProfile profile;
    profile.deviceRoot = root.string();
    SetActiveDevice(profile);
    // Under mask 022 a folder made with default permissions would come out 0755, so 0700 shows
    // that the install asks for it. The old mask is restored before the ASSERT can return.
    const mode_t oldMask = umask(022);
    std::string error;
    const bool installed = InstallProgramFolder(&error);
    umask(oldMask);
    ASSERT_TRUE(installed) << error;
    EXPECT_EQ(ModeOf(m_dir / "shared"), 0755u);
    for (const fs::path& made : {m_dir / "shared" / "a", root, root / "Program Files", root / "Program Files" / "Wayfen"}) {
        SCOPED_TRACE(made.string());
        EXPECT_EQ(ModeOf(made), 0700u);
    }
}

} // namespace
