// The module loader on modules built for these tests: one of the current interface
// version, one of an older version, and files that are no module at all.
#include "platform/module/ProgramModule.h"
#include "tests/platform/module/TestModule.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path MODULES = KELVANE_TEST_MODULE_DIR;

TEST(ProgramModuleTest, OpensTheModuleAndKeepsItLoaded)
{
    std::string error;
    auto* module = static_cast<const TestModuleInterface*>(
        OpenModule(MODULES, "kelvane-test-module", TEST_MODULE_ENTRY, TEST_MODULE_VERSION, &error));
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->answer(), 42);
    // A second open finds the same module, still loaded.
    EXPECT_EQ(OpenModule(MODULES, "kelvane-test-module", TEST_MODULE_ENTRY, TEST_MODULE_VERSION, &error), module);
}

TEST(ProgramModuleTest, RefusesWhatIsNoModuleOfThisBuildAndSaysWhy)
{
    TemporaryDirectory temporary{"kelvane-module"};
    temporary.WriteFile("kelvane-text.so", std::string(512, 'x'));
    temporary.WriteFile("kelvane-empty.so", "");
    struct Case {
        const char* what;
        fs::path folder;
        std::string name;
        const char* entry;
        std::uint32_t version;
        std::string said; // within the reason
    };
    const Case cases[] = {
        {"no such file", MODULES, "kelvane-absent", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         (MODULES / "kelvane-absent.so").string() + ": cannot open shared object file: No such file or directory"},
        {"not a module", temporary.Path(), "kelvane-text", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "kelvane-text.so: invalid ELF header"},
        {"an empty file", temporary.Path(), "kelvane-empty", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "kelvane-empty.so: file too short"},
        {"no such entry", MODULES, "kelvane-test-module", "kelvane_other_module", TEST_MODULE_VERSION,
         "undefined symbol: kelvane_other_module"},
        {"a module of an older build", MODULES, "kelvane-test-stale", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "kelvane-test-stale.so: interface build 00000006, this program needs 00000007 (a module of another build?)"},
        {"a program of an older build", MODULES, "kelvane-test-module", TEST_MODULE_ENTRY, 6,
         "kelvane-test-module.so: interface build 00000007, this program needs 00000006"},
        // Only a plain name in an absolute folder: nothing found by a search path or
        // the current directory.
        {"a relative folder", "modules", "kelvane-test-module", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "only a plain name in an absolute folder is loaded"},
        {"a name with a folder", MODULES / "sub", "../kelvane-test-module", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "only a plain name in an absolute folder is loaded"},
        {"an empty name", MODULES, "", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "only a plain name in an absolute folder is loaded"},
        {"a parent folder as name", MODULES, "..", TEST_MODULE_ENTRY, TEST_MODULE_VERSION,
         "only a plain name in an absolute folder is loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(OpenModule(c.folder, c.name, c.entry, c.version, &error), nullptr);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// Someone else's code in the module's place: a folder or file that group or others may
// write, or that belongs to another user, is refused before the file is loaded, so its
// constructor never runs; the reason names the path and the fix.
class PlantedModuleTest : public ::testing::Test {
protected:
    struct Planting {
        const char* what;
        fs::perms folderMode;
        fs::perms fileMode;
        bool foreignFolder = false; // owned by nobody (needs root to arrange)
        bool foreignFile = false;
        const char* said = nullptr; // nullptr: loaded (and so its constructor ran)
    };

    // Plants the module as it says, tries to open it; whether its constructor ran.
    bool Plant(const Planting& p, std::string* error)
    {
        const fs::path folder = m_temporary.Path() / ("case-" + std::to_string(++m_cases));
        fs::create_directory(folder);
        const fs::path file = folder / "kelvane-planted.so";
        fs::copy_file(KELVANE_PLANTED_MODULE, file);
        fs::permissions(file, p.fileMode);
        fs::permissions(folder, p.folderMode);
        if (p.foreignFile) {
            EXPECT_EQ(chown(file.c_str(), Nobody(), static_cast<gid_t>(-1)), 0);
        }
        if (p.foreignFolder) {
            EXPECT_EQ(chown(folder.c_str(), Nobody(), static_cast<gid_t>(-1)), 0);
        }
        const fs::path marker = m_temporary.Path() / ("marker-" + std::to_string(m_cases));
        setenv("KELVANE_PLANTED_MARKER", marker.c_str(), 1);
        EXPECT_EQ(OpenModule(folder, "kelvane-planted", TEST_MODULE_ENTRY, TEST_MODULE_VERSION, error), nullptr);
        unsetenv("KELVANE_PLANTED_MARKER");
        return fs::exists(marker);
    }

    static uid_t Nobody()
    {
        const passwd* nobody = getpwnam("nobody");
        return nobody ? nobody->pw_uid : 65534;
    }

    TemporaryDirectory m_temporary{"kelvane-planted"};
    int m_cases = 0;
};

constexpr fs::perms RWXR_XR_X = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms RW_R__R__ = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;

TEST_F(PlantedModuleTest, AModuleOthersCouldHaveWrittenIsNeverLoaded)
{
    using fs::perms;
    const Planting cases[] = {
        {"a folder anyone may write", perms::all, RW_R__R__, false, false,
         "can be written by its group and by others (mode 0777)"},
        {"a folder its group may write", RWXR_XR_X | perms::group_write, RW_R__R__, false, false,
         "can be written by its group (mode 0775)"},
        {"a sticky folder anyone may write", perms::all | perms::sticky_bit, RW_R__R__, false, false, "(mode 1777)"},
        {"a file anyone may write", RWXR_XR_X, perms::all, false, false,
         "the file can be written by its group and by others (mode 0777)"},
        {"a file others may write", RWXR_XR_X, RW_R__R__ | perms::others_write, false, false,
         "the file can be written by others (mode 0646)"},
        // The planting itself works: from a sound folder its constructor runs, and only
        // the missing entry refuses it afterwards.
        {"a sound folder and file", RWXR_XR_X, RW_R__R__, false, false, nullptr},
    };
    for (const Planting& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const bool ran = Plant(c, &error);
        if (!c.said) {
            EXPECT_TRUE(ran) << error;
            EXPECT_NE(error.find("undefined symbol"), std::string::npos) << error;
            continue;
        }
        EXPECT_FALSE(ran) << "the planted module's constructor ran";
        const fs::path file = m_temporary.Path() / ("case-" + std::to_string(m_cases)) / "kelvane-planted.so";
        EXPECT_EQ(error.rfind("refused to load module " + file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        // The fix names what to mend: the folder, or the file.
        const fs::path mended = std::string(c.said).rfind("the file", 0) == 0 ? file : file.parent_path();
        EXPECT_NE(error.find("chmod go-w " + mended.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST_F(PlantedModuleTest, AModuleOfAnotherUserIsNeverLoaded)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root (CI runs the tests as root)";
    const Planting cases[] = {
        {"a folder of another user", RWXR_XR_X, RW_R__R__, true, false, "its folder "},
        {"a file of another user", RWXR_XR_X, RW_R__R__, false, true, "the file belongs to the user with uid "},
    };
    for (const Planting& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(Plant(c, &error)) << "the planted module's constructor ran";
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_NE(error.find("belongs to the user with uid " + std::to_string(Nobody()) +
                             ", neither to the user running the program (uid 0) nor to root"),
                  std::string::npos)
            << error;
    }
}

} // namespace
