// The module loader on modules built for these tests: one of the current interface
// version, one of an older version, and files that are no module at all.
#include "platform/module/ProgramModule.h"
#include "tests/platform/module/TestModule.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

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
         "kelvane-test-stale.so: interface version 6, this program needs version 7 (a module of another build?)"},
        {"a program of an older build", MODULES, "kelvane-test-module", TEST_MODULE_ENTRY, 6,
         "kelvane-test-module.so: interface version 7, this program needs version 6"},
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

} // namespace
