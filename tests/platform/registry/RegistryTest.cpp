/*
 * Drives a store of 32-bit values, kept as text in one hive file, from both ends: tests write hive
 * text and query it, or set values and read the text back. The fixture points the process-wide
 * hive path into a fresh temporary directory before each test and resets it afterwards, so no test
 * sees another's hive. The folder around the hive is left uncreated, and a test makes it with
 * StoreHive or by its first write. Failures are provoked with real damage, modes, owners and
 * killed processes, then judged by the file contents and by what a query returns.
 */
#include "platform/registry/Registry.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The components below HKEY_CURRENT_USER, outermost first; the root itself is not part of a path.
// Joined they give the group [HKEY_CURRENT_USER\software\Kelvane\kelvane\kelvane]. The last three
// differ at most in case and are still three nested keys.
const RegistryPath APP_KEY = {L"software", L"Kelvane", L"kelvane", L"kelvane"};

std::string ReadText(const fs::path& file)
{
    // Binary mode lets the tests compare hives byte for byte. A file that cannot be opened yields
    // an empty string, so an empty result does not tell a missing hive from an empty one.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line can read it. Existing text is replaced, and the folder must
    // already exist.
    std::ofstream(file, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the path is set here. The tests of a missing hive, of the default modes and of an
        // unusable folder depend on neither the file nor its folder being there yet.
        m_hive = m_dir / "kelvane" / "registry.ini";
        SetRegistryHiveFile(m_hive);
    }
    void TearDown() override
    {
        // An empty path returns to the default lookup. Without this the setting would outlive the
        // test and go on naming a temporary directory that belongs to it.
        SetRegistryHiveFile({});
    }
    void StoreHive(const std::string& text)
    {
        // Does nothing where the folder exists, so a test can call StoreHive repeatedly to replace
        // the hive. It writes the file directly, past the registry code, which is how damaged text
        // gets in.
        fs::create_directories(m_hive.parent_path());
        WriteText(m_hive, text);
    }
    // Finds the hives set aside, by name alone, so a directory counts as well as a file. The
    // folder must exist, as the iterator throws otherwise. The order is unspecified, which is why
    // callers index the result only after checking that it holds one entry.
    std::vector<fs::path> KeptAside() const
    {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(m_hive.parent_path())) {
            if (entry.path().filename().string().rfind("registry.ini.corrupt-", 0) == 0)
                kept.push_back(entry.path());
        }
        return kept;
    }

    // Declared before m_dir, because members are initialised in the order of declaration and m_dir
    // takes its path from this one.
    TemporaryDirectory m_temporary{"kelvane-registry"};
    const fs::path m_dir = m_temporary.Path();
    fs::path m_hive;
};

TEST_F(RegistryTest, MissingHiveReadsNothingAndCreatingTheKeyPathStoresEveryKeyButNoValue)
{
    // A missing value is an empty optional, which differs from a stored 0.
    EXPECT_FALSE(RegQueryDword(APP_KEY, L"Metric"));
    EXPECT_FALSE(fs::exists(m_hive)) << "a query must not create the hive";

    ASSERT_TRUE(RegCreateKeyPath(APP_KEY));
    std::string text = ReadText(m_hive);
    // Every level of the path gets a group of its own. The closing bracket is part of the searched
    // text, so the group for software cannot be satisfied by the longer names that begin with it.
    for (const char* group : {"[HKEY_CURRENT_USER\\software]", "[HKEY_CURRENT_USER\\software\\Kelvane]",
                              "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane]",
                              "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]"})
        EXPECT_NE(text.find(group), std::string::npos) << group << " missing from:\n" << text;
    EXPECT_EQ(text.find("Metric"), std::string::npos);
    EXPECT_FALSE(RegQueryDword(APP_KEY, L"Metric"));

    // Creating it again changes nothing.
    ASSERT_TRUE(RegCreateKeyPath(APP_KEY));
    // Comparing the whole text also catches duplicated groups and changed spacing.
    EXPECT_EQ(ReadText(m_hive), text);
}

TEST_F(RegistryTest, StoredDataReadsAsItsFourBytesWhateverTheType)
{
    struct Case {
        const char* stored;
        // An empty optional means the stored text reads as if the value were absent, so a caller
        // falls back to its default.
        std::optional<std::uint32_t> expected;
    };
    // The hex rows fix the byte order: 01,02,03,04 is 0x01 + 0x02 * 0x100 + 0x03 * 0x10000 + 0x04
    // * 0x1000000 = 0x04030201. A dword may have fewer than eight digits but not none and not
    // nine, and a decimal number takes no sign, point or word.
    const Case cases[] = {
        {"dword:00000000", 0u},
        {"dword:00000001", 1u},
        {"dword:00000007", 7u},
        {"dword:ffffffff", 0xFFFFFFFFu},
        {"dword:7", 7u},
        {"hex:07,00,00,00", 7u},           // four bytes of another type, low byte first
        {"hex:01,02,03,04", 0x04030201u},
        {"hex:07,00", std::nullopt},       // not four bytes
        {"hex:07,00,00,00,00", std::nullopt},
        {"dword:", std::nullopt},
        {"dword:123456789", std::nullopt}, // more than four bytes
        {"dword:00x0", std::nullopt},
        {"0", 0u},                          // a plain number, as written by hand
        {"1", 1u},
        {"4294967295", 0xFFFFFFFFu},
        {"4294967296", std::nullopt},       // more than four bytes
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {"1.0", std::nullopt},
        {"true", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each pass replaces the file behind the registry's back, so the query has to take up the
        // new text; a value remembered from the pass before would fail the comparison.
        StoreHive(std::string("[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]\nMetric=") + c.stored + "\n");
        EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), c.expected) << "stored " << c.stored;
    }
}

TEST_F(RegistryTest, WritesStoreExactlyTheValueAndKeepTheRestOfTheHive)
{
    // The neighbour and the comment are there to be lost: a write that rebuilt the hive from the
    // one value it sets would drop both.
    StoreHive("# kept comment\n[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]\n"
              "Metric=dword:00000007\nOther=dword:0000002a\n");
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 0));
    std::string text = ReadText(m_hive);
    // The line break in the searched text pins the full form, eight digits with nothing after
    // them.
    EXPECT_NE(text.find("Metric=dword:00000000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Other=dword:0000002a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# kept comment"), std::string::npos) << text;
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 0u);

    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 1));
    EXPECT_NE(ReadText(m_hive).find("Metric=dword:00000001\n"), std::string::npos);
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 1u);
    // The untouched neighbour still reads after two writes: 0x2a is 42.
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Other"), 42u);
}

TEST_F(RegistryTest, NamesMatchIgnoringCaseAndKeepTheirFirstSpelling)
{
    // The first write decides the spelling of both the key and the value; the second, in lower
    // case, has to find these entries instead of adding its own.
    ASSERT_TRUE(RegSetDword({L"Software", L"KELVANE", L"Dash", L"Dash"}, L"METRIC", 0));
    EXPECT_EQ(RegQueryDword({L"software", L"kelvane", L"dash", L"dash"}, L"Metric"), 0u);
    ASSERT_TRUE(RegSetDword({L"software", L"kelvane", L"dash", L"dash"}, L"metric", 1));
    std::string text = ReadText(m_hive);
    // The search runs across the line break, so it proves that the new data 1 stands under the
    // first spelling of the group and of the value together.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\KELVANE\\Dash\\Dash]\nMETRIC=dword:00000001"),
              std::string::npos) << text;
    EXPECT_EQ(text.find("metric"), std::string::npos) << "no second spelling of the value: " << text;
}

TEST_F(RegistryTest, AnotherApplicationNameIsAnotherKeyPath)
{
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 0));
    // Differs from APP_KEY only in its last two components. The same value name under both must
    // stay two values, which the last two checks show by reading 0 from one and 1 from the other.
    const RegistryPath other = {L"software", L"Kelvane", L"dash", L"dash"};
    EXPECT_FALSE(RegQueryDword(other, L"Metric"));
    ASSERT_TRUE(RegSetDword(other, L"Metric", 1));
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 0u);
    EXPECT_EQ(RegQueryDword(other, L"Metric"), 1u);
}

TEST_F(RegistryTest, NonAsciiNamesRoundTrip)
{
    const RegistryPath key = {L"software", L"Kelvane", L"k\u00e9lvane", L"k\u00e9lvane"};
    ASSERT_TRUE(RegSetDword(key, L"M\u00e9tric", 5));
    EXPECT_EQ(RegQueryDword(key, L"M\u00e9tric"), 5u);
    // The file holds the name in UTF-8: U+00E9 becomes the two bytes C3 A9. The round trip alone
    // would also pass with some other encoding, so the bytes are checked as well.
    EXPECT_NE(ReadText(m_hive).find("k\xc3\xa9lvane"), std::string::npos);
}

TEST_F(RegistryTest, UnusableNamesAreRefusedWithoutTouchingTheHive)
{
    // In turn: no component at all, an empty one, one containing the path separator, one
    // containing the bracket that ends a group heading, one with a line break, and a lone
    // surrogate, which has no valid UTF-8 form.
    const std::vector<RegistryPath> badPaths = {
        {}, {L"software", L""}, {L"software\\Kelvane"}, {L"soft]ware"}, {L"soft\nware"}, {std::wstring(1, L'\xD800')},
    };
    for (const RegistryPath& path : badPaths) {
        EXPECT_FALSE(RegCreateKeyPath(path)) << path.size();
        EXPECT_FALSE(RegSetDword(path, L"Metric", 1)) << path.size();
        EXPECT_FALSE(RegQueryDword(path, L"Metric"));
    }
    // Each name would be misread once it stood on a line of the hive: the equals sign ends a name,
    // a leading # makes the line a comment, and a line break splits it.
    for (const wchar_t* name : {L"", L"a=b", L"#Metric", L" Metric", L"Metric[x]", L"Met\nric"}) {
        EXPECT_FALSE(RegSetDword(APP_KEY, name, 1)) << "value name of length " << std::wcslen(name);
        EXPECT_FALSE(RegQueryDword(APP_KEY, name));
    }
    // SetUp creates nothing, so one write slipping through in either loop would show here.
    EXPECT_FALSE(fs::exists(m_hive));
}

TEST_F(RegistryTest, DamagedHiveReadsAsEmptyAndIsKeptAsideBeforeAnyWrite)
{
    // The second line is well formed and would give 0 if read alone. The query must still find
    // nothing, since a hive that fails to parse is dropped whole and not salvaged line by line.
    const std::string damaged = "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]\nMetric=dword:00000000\n"
                                "this line is not a key file line\n\xff\xfe\n";
    StoreHive(damaged);
    EXPECT_FALSE(RegQueryDword(APP_KEY, L"Metric")) << "a damaged hive reads as empty, so the default applies";
    EXPECT_TRUE(KeptAside().empty()) << "reading alone moves nothing";

    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 1));
    auto kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    // The damaged text is moved before the new hive is written, so whatever a user had in it can
    // still be recovered by hand.
    EXPECT_EQ(ReadText(kept[0]), damaged) << "the damaged hive is kept byte for byte";
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 1u);

    // A second damaged hive in the same second gets a name of its own.
    StoreHive(damaged);
    // Creating keys counts as a write here: the damaged hive reads as empty, so the keys are
    // missing and have to be stored.
    ASSERT_TRUE(RegCreateKeyPath(APP_KEY));
    EXPECT_EQ(KeptAside().size(), 2u);
}

TEST_F(RegistryTest, HiveThatCannotBeReadIsKeptAsideToo)
{
    // Also creates the parent folder. The file put inside makes the directory non-empty, so it
    // cannot be dropped as an empty one could; the last checks show that it was moved with its
    // contents.
    fs::create_directories(m_hive); // a directory where the file should be
    WriteText(m_hive / "inside", "data");
    EXPECT_FALSE(RegQueryDword(APP_KEY, L"Metric"));
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 0));
    auto kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(kept[0] / "inside"), "data");
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 0u);
}

// Settings another user could have written are not taken: the hive reads as empty, is
// left as it is (not kept aside, not replaced), and the start names it with the fix.
TEST_F(RegistryTest, AHiveAnotherUserCouldHaveWrittenIsNeitherReadNorReplaced)
{
    // The fallback uid is for systems without such an account. The value is used only in the case
    // that runs as root.
    const passwd* nobody = getpwnam("nobody");
    const uid_t other = nobody ? nobody->pw_uid : 65534;
    const std::string stored = "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]\nMetric=dword:00000000\n";
    struct Case {
        mode_t mode;
        bool foreign; // owned by nobody (needs root to arrange)
        const char* said; // nullptr: taken
    };
    // Group and other write permission decide, the octal bits 022. 0644 & 022 is 0 and the hive is
    // taken; 0620 & 022 is 020, the group; 0666 & 022 is 022, both. The last row has harmless bits
    // and is refused for its owner alone.
    const Case cases[] = {
        {0600, false, nullptr},
        {0644, false, nullptr},
        {0620, false, "can be written by its group (mode 0620)"},
        {0666, false, "can be written by its group and by others (mode 0666)"},
        {0600, true, "belongs to the user with uid "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0" << std::oct << c.mode << (c.foreign ? ", another user's" : ""));
        if (c.foreign && geteuid() != 0) {
            std::printf("skipped: giving a hive to another user needs root (CI runs the tests as root)\n");
            continue;
        }
        // Starts each case without the file of the one before, whose mode or owner could otherwise
        // carry over or get in the way of storing the next hive.
        fs::remove_all(m_hive.parent_path());
        StoreHive(stored);
        // Set explicitly, because the mode a new file gets depends on the umask: with 022, a file
        // asked for as 0666 would come out as 0644.
        ASSERT_EQ(chmod(m_hive.c_str(), c.mode), 0);
        if (c.foreign) {
            ASSERT_EQ(chown(m_hive.c_str(), other, static_cast<gid_t>(-1)), 0);
        }
        // Asked before the write attempts below, so the lines describe the hive exactly as it was
        // stored.
        const std::vector<std::string> lines = UnreadHiveEntries(APP_KEY, {L"Metric"});
        if (!c.said) {
            EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 0u);
            // The streamed lines[0] is evaluated only if the check fails, and then there is a
            // first element.
            EXPECT_TRUE(lines.empty()) << lines[0];
            continue;
        }
        EXPECT_FALSE(RegQueryDword(APP_KEY, L"Metric")) << "read as empty: the default applies";
        EXPECT_FALSE(RegSetDword(APP_KEY, L"Metric", 1));
        // Uses a key that the hive does not hold. Opening existing keys needs no write and so
        // would not show that writes are refused.
        EXPECT_FALSE(RegCreateKeyPath({L"software", L"Other"}));
        EXPECT_EQ(ReadText(m_hive), stored) << "left as it is";
        EXPECT_TRUE(KeptAside().empty());
        struct stat info {};
        ASSERT_EQ(stat(m_hive.c_str(), &info), 0);
        // A hive replaced by a new file would come back with the mode of the new one. The mask
        // drops the file type bits from st_mode.
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "not replaced";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(m_hive.string() + " is not taken as the settings hive, so every setting has its "
                                                   "default and none is stored: it ",
                                 0),
                  0u)
            << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        // Advice to take away write permission fits only the cases where that permission is the
        // reason; it would not change a foreign owner.
        if (!c.foreign) {
            EXPECT_NE(lines[0].find("chmod go-w " + m_hive.string()), std::string::npos) << lines[0];
        }
    }
}

TEST_F(RegistryTest, UnwritableLocationFailsCleanly)
{
    // A plain file where the hive's folder should be: no folder can be made there.
    WriteText(m_dir / "kelvane", "not a folder");
    EXPECT_FALSE(RegCreateKeyPath(APP_KEY));
    EXPECT_FALSE(RegSetDword(APP_KEY, L"Metric", 0));
    EXPECT_FALSE(RegQueryDword(APP_KEY, L"Metric"));
    EXPECT_EQ(ReadText(m_dir / "kelvane"), "not a folder");
}

TEST_F(RegistryTest, ReadOnlyFolderFailsAndLeavesTheOldValue)
{
    // The superuser passes permission checks, so the write below would succeed and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 1));
    // Read and execute leave the hive readable, but nothing can be created or renamed in the
    // folder, which is what replacing the hive takes.
    fs::permissions(m_hive.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(RegSetDword(APP_KEY, L"Metric", 0));
    // Given back before the test ends, since the temporary directory could not remove the hive
    // from a folder without write permission.
    fs::permissions(m_hive.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 1u);
}

TEST_F(RegistryTest, DefaultHiveLivesInTheXdgConfigFolderWithPrivateModes)
{
    // Drops the path from SetUp so that the environment decides. With XDG_CONFIG_HOME at m_dir the
    // default works out to the same file as m_hive, and the modes below can be checked there.
    SetRegistryHiveFile({});
    setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    EXPECT_EQ(RegistryHiveFile(), m_hive);
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 1));
    struct stat info {};
    ASSERT_EQ(stat(m_hive.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(m_hive.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A relative XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", m_dir.c_str(), 1);
    EXPECT_EQ(RegistryHiveFile(), m_dir / ".config" / "kelvane" / "registry.ini");
}

} // namespace

namespace {

// Programs writing one hive at once: every value each of them wrote is there afterwards.
TEST_F(RegistryTest, ConcurrentWritersFromSeveralProgramsLoseNothing)
{
    constexpr int WRITERS = 4;
    constexpr int VALUES = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each writer has names of its own, so no value can be overwritten on purpose. One
            // that is missing afterwards means that two processes read the same hive and the later
            // one stored it without the other's change.
            bool ok = true;
            for (int v = 0; v < VALUES; ++v)
                ok &= RegSetDword(APP_KEY, L"W" + std::to_wstring(w) + L"V" + std::to_wstring(v),
                                  static_cast<std::uint32_t>(w * 1000 + v));
            // Leaves without running destructors. The child holds a copy of the fixture, whose
            // temporary directory would otherwise delete the hive the other writers are using.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Counts absent and wrong values alike over all 100. The data tells the writers apart: writer
    // 3 stores 3024 as its value 24.
    int missing = 0;
    for (int w = 0; w < WRITERS; ++w)
        for (int v = 0; v < VALUES; ++v)
            missing += RegQueryDword(APP_KEY, L"W" + std::to_wstring(w) + L"V" + std::to_wstring(v)) !=
                       std::optional<std::uint32_t>(static_cast<std::uint32_t>(w * 1000 + v));
    EXPECT_EQ(missing, 0);
}

// A writer killed between writing its temporary hive and renaming it leaves that file
// behind; the next holder of the write lock removes such files, and nothing else.
TEST_F(RegistryTest, TheNextWriterRemovesTemporaryHivesThatKilledWritersLeft)
{
    StoreHive("");
    struct Case {
        const char* name;
        bool removed;
    };
    // A name is removed only if registry.ini. is followed by exactly six letters or digits. Ab3dE
    // has five, Ab3dE9x seven and Ab-dE9 a hyphen, so they stay.
    const Case cases[] = {
        {"registry.ini.Ab3dE9", true},      // what g_file_set_contents_full makes
        {"registry.ini.000000", true},
        {"registry.ini.lock", false},       // the lock itself
        {"registry.ini.corrupt-20261222T063000Z", false},
        {"registry.ini.Ab3dE", false},      // not its pattern
        {"registry.ini.Ab3dE9x", false},
        {"registry.ini.Ab-dE9", false},
        {"other.ini.Ab3dE9", false},
    };
    for (const Case& c : cases)
        WriteText(m_hive.parent_path() / c.name, "leftover");
    // The name fits the pattern, Dir123 being six letters and digits, so only its being a
    // directory can keep it.
    fs::create_directory(m_hive.parent_path() / "registry.ini.Dir123"); // a folder is not ours
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(m_hive.parent_path() / c.name), !c.removed);
    }
    EXPECT_TRUE(fs::is_directory(m_hive.parent_path() / "registry.ini.Dir123"));
    EXPECT_EQ(RegQueryDword(APP_KEY, L"Metric"), 1u);

    // Writers killed at any moment: after one more write no temporary hive is left.
    for (const Case& c : cases)
        fs::remove(m_hive.parent_path() / c.name);
    // The delay grows from 2.0 to 7.7 milliseconds in steps of 0.3, so that the kills land at
    // different points of a write. The child loops without end and leaves only by the signal.
    for (int kill = 0; kill < 20; ++kill) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (std::uint32_t v = 0;; ++v)
                RegSetDword(APP_KEY, L"Busy", v);
        }
        usleep(static_cast<useconds_t>(2000 + kill * 300));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waits until the killed writer is gone before the next one starts, and before the final
        // write that cleans up after the last.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 0));
    for (const auto& entry : fs::directory_iterator(m_hive.parent_path())) {
        const std::string name = entry.path().filename().string();
        // The pattern is 19 characters long, 13 for registry.ini. and six more, which leaves out
        // the shorter lock file. The check for a regular file leaves out the Dir123 folder from
        // above.
        EXPECT_FALSE(name.size() == std::string("registry.ini.XXXXXX").size() && name.rfind("registry.ini.", 0) == 0 &&
                     entry.is_regular_file())
            << name;
    }
}

TEST_F(RegistryTest, ExistingKeysOpenInAFolderThatCannotBeWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_TRUE(RegSetDword(APP_KEY, L"Metric", 0));
    fs::permissions(m_hive.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    bool opened = RegCreateKeyPath(APP_KEY);
    auto value = RegQueryDword(APP_KEY, L"Metric");
    // Both results are taken first and the permissions restored before they are judged, so the
    // folder can be removed whatever the outcome.
    fs::permissions(m_hive.parent_path(), fs::perms::owner_all);
    EXPECT_TRUE(opened) << "opening keys that exist writes nothing";
    EXPECT_EQ(value, 0u);
}

} // namespace

// A hand-written hive that puts the setting where it is not read gets a line per
// misplaced group, key or value, each naming where the setting is kept.
TEST_F(RegistryTest, WhatTheReadsPassOverIsNamedWithWhereTheSettingsAre)
{
    const std::string file = m_hive.string();
    const std::string home = "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]";
    const std::string settings = "the settings are Metric in " + home;
    struct Case {
        const char* what;
        std::string hive; // "" for none at all
        std::vector<std::string> lines;
    };
    // A group that is an ancestor of the settings key is silent when empty but not when it holds a
    // value. An unrelated group gets one line however many values it has, even none. In the last
    // row Metric=1 is read and so passes without a line between those for [Settings] and Speed.
    const Case cases[] = {
        {"no hive yet", "", {}},
        {"as the program writes it",
         "[HKEY_CURRENT_USER\\software]\n\n[HKEY_CURRENT_USER\\software\\Kelvane]\n\n"
         "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane]\n\n" + home + "\nMetric=dword:00000000\n",
         {}},
        {"by hand, in another case, decimal, with comments",
         "# mine\n[hkey_current_user\\Software\\kelvane\\Kelvane\\KELVANE]\n# units\nmetric=0\n", {}},
        {"a group of its own", "[Settings]\nMetric=0\n", {file + ": [Settings] is not read; " + settings}},
        {"a misspelt key", home + "\nMetrik=0\n",
         {file + ": " + home + " Metrik is not read; the settings there are Metric"}},
        {"a key one group too high", "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane]\nMetric=0\n",
         {file + ": [HKEY_CURRENT_USER\\software\\Kelvane\\kelvane] Metric is not read; " + settings}},
        {"a value that is no number", home + "\nMetric=yes\n",
         {file + ": " + home +
          " Metric=yes is not read: a value is dword: and eight hex digits, or decimal digits, as in Metric=0"}},
        {"each of several, in the file's order", "[Settings]\nMetric=0\n" + home + "\nMetric=1\nSpeed=2\n[Other]\n",
         {file + ": [Settings] is not read; " + settings,
          file + ": " + home + " Speed is not read; the settings there are Metric",
          file + ": [Other] is not read; " + settings}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_hive.parent_path());
        if (!c.hive.empty())
            StoreHive(c.hive);
        // Compares the whole list, so an additional line or another order fails as much as a
        // missing one.
        EXPECT_EQ(UnreadHiveEntries(APP_KEY, {L"Metric"}), c.lines);
    }
    // Reading it over writes nothing.
    EXPECT_EQ(ReadText(m_hive), cases[std::size(cases) - 1].hive);
}

TEST_F(RegistryTest, AHiveThatDoesNotParseIsNamedWithTheReason)
{
    // A value before any group heading is not valid in a key file, so the parse fails at the first
    // line.
    StoreHive("Metric=0\n");
    const std::vector<std::string> lines = UnreadHiveEntries(APP_KEY, {L"Metric"});
    ASSERT_EQ(lines.size(), 1u);
    // The reason between the brackets is left out of the comparison: this check covers the text
    // before it and the next one the text after it.
    EXPECT_EQ(lines[0].rfind(m_hive.string() + " cannot be read (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("), so every setting has its default; the settings are Metric in "
                            "[HKEY_CURRENT_USER\\software\\Kelvane\\kelvane\\kelvane]"),
              std::string::npos)
        << lines[0];
    EXPECT_TRUE(KeptAside().empty()) << "only a write keeps it aside";
}
