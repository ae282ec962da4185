// Device profile files the loader must refuse or take in stride: things that are not
// small regular files, a byte-order mark, many keys, and lines that would make an
// error message long or hold control characters.
#include "platform/device/ProfileFile.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ProfileLimitsTest : public ::testing::Test {
protected:
    // Calls that give no name share device.ini, so a test that needs several files side by side
    // must name them.
    fs::path Write(const std::string& text, const char* name = "device.ini")
    {
        return m_temporary.WriteFile(name, text);
    }
    TemporaryDirectory m_temporary{"kelvane-profile-limits"};
    const fs::path m_dir = m_temporary.Path();
};

constexpr std::size_t MIB = 1024 * 1024;

// Comment lines filling exactly `size` bytes.
std::string CommentsOfSize(std::size_t size)
{
    std::string text;
    // Each pass adds 64 bytes: the sign, 62 letters and a line feed. Stopping when fewer than 128
    // are missing leaves 64 to 127 bytes for the last line, so the subtraction below cannot wrap.
    // For 1 MiB + 1 the loop ends at 1048512 bytes, and the last line takes the other 65. A size
    // under 128 skips the loop and must be at least 2.
    while (text.size() + 128 <= size)
        text += "#" + std::string(62, 'c') + "\n";
    text += "#" + std::string(size - text.size() - 2, 'c') + "\n";
    return text;
}

TEST_F(ProfileLimitsTest, WhatIsNotASmallRegularFileIsRefusedWithoutReadingIt)
{
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // loader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        fs::path file;
        const char* error;
    };
    const Case cases[] = {
        {"a folder", m_dir, "is a folder, not a device profile file"},
        {"/etc", "/etc", "is a folder, not a device profile file"},
        {"an endless device", "/dev/zero", "is not a regular file"},
        {"an empty device", "/dev/null", "is not a regular file"},
        {"a pipe with no writer", m_dir / "pipe", "is not a regular file"},
        {"a file one byte over 1 MiB", Write(CommentsOfSize(MIB + 1), "big.ini"), "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileResult result = LoadProfile(c.file.string());
        EXPECT_FALSE(result.profile);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the file's path.
        EXPECT_EQ(result.error.rfind(c.file.string() + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

// Falls back to 65534 where the password database has no such name.
uid_t Nobody()
{
    const passwd* nobody = getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

// A profile says where the program writes (Root=): one that anyone but its owner may
// write, or that belongs to another user, is refused, naming the file and the fix.
TEST_F(ProfileLimitsTest, AProfileAnotherUserCouldHaveWrittenIsRefused)
{
    struct Case {
        mode_t mode;
        bool foreign; // owned by nobody (needs root to arrange)
        const char* error; // nullptr: taken
    };
    // The write bits decide the first group of rows: 0664 has the group's, 0646 has the others',
    // 0666 has both. In the last three the owner alone is enough for a refusal, even with mode
    // 0600.
    const Case cases[] = {
        {0644, false, nullptr},
        {0600, false, nullptr},
        {0444, false, nullptr},
        {0664, false, "can be written by its group (mode 0664)"},
        {0646, false, "can be written by others (mode 0646)"},
        {0666, false, "can be written by its group and by others (mode 0666)"},
        {0644, true, "belongs to the user with uid "},
        {0600, true, "neither to the user running the program (uid 0) nor to root"},
        {0666, true, "use a copy of your own"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0" << std::oct << c.mode << (c.foreign ? ", another user's" : ""));
        // Only root may give a file away. Without it these rows are skipped and the rest still
        // run.
        if (c.foreign && geteuid() != 0) {
            std::printf("skipped: giving a profile to another user needs root (CI runs the tests as root)\n");
            continue;
        }
        // Each case gets a file of its own, p1.ini, p2.ini and so on, because one left read-only
        // or handed to another user could not be written again by an ordinary user.
        const fs::path file = Write("[Device]\nRoot=" + (m_dir / "elsewhere").string() + "\n",
                                    ("p" + std::to_string(++n) + ".ini").c_str());
        // Set after writing, so the mode is exact whatever the umask was.
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        if (c.foreign) {
            // A group of -1 leaves the file's group as it is.
            ASSERT_EQ(chown(file.c_str(), Nobody(), static_cast<gid_t>(-1)), 0);
        }
        ProfileResult result = LoadProfile(file.string());
        if (!c.error) {
            EXPECT_TRUE(result.profile) << result.error;
            continue;
        }
        EXPECT_FALSE(result.profile);
        EXPECT_EQ(result.error.rfind(file.string() + ": not taken as a device profile: it ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        // The chmod advice is expected only for the user's own file, as only the owner or root can
        // change a file's mode.
        if (!c.foreign) {
            EXPECT_NE(result.error.find("chmod go-w " + file.string()), std::string::npos) << result.error;
        }
    }
}

TEST_F(ProfileLimitsTest, AFileOfExactly1MiBAndOneWithAByteOrderMarkAreRead)
{
    // The two lines after the comments take 20 bytes, which brings the file to exactly 1 MiB.
    // Reading Width back shows that the end of the file was reached.
    ProfileResult full = LoadProfileFile(Write(CommentsOfSize(MIB - 20) + "[Display]\nWidth=100\n"));
    ASSERT_EQ(fs::file_size(m_dir / "device.ini"), MIB);
    ASSERT_TRUE(full.profile) << full.error;
    EXPECT_EQ(full.profile->screenWidth, 100);

    // The three bytes of the mark stand before the bracket, so unless they are skipped the first
    // line does not start as a group header.
    ProfileResult marked = LoadProfileFile(Write("\xEF\xBB\xBF[Display]\nWidth=120\n"));
    ASSERT_TRUE(marked.profile) << marked.error;
    EXPECT_EQ(marked.profile->screenWidth, 120);
    // Only at the very start: elsewhere the mark is part of a line.
    ProfileResult inside = LoadProfileFile(Write("[Display]\n\xEF\xBB\xBFWidth=120\n"));
    EXPECT_FALSE(inside.profile);
}

TEST_F(ProfileLimitsTest, ADuplicateAmongManyKeysNamesBothLines)
{
    std::string text = "[Ports]\n";
    for (int i = 0; i < 40000; ++i)
        text += "K" + std::to_string(i) + "=1\n";
    text += "K0=2\n";
    ProfileResult result = LoadProfileFile(Write(text));
    ASSERT_FALSE(result.profile);
    EXPECT_NE(result.error.find(":40002: [Ports] K0: given twice (first on line 2)"), std::string::npos)
        << result.error;
}

// Whatever the offending line holds, the message quotes at most 80 bytes of it, with
// control characters escaped, and stays one line.
TEST_F(ProfileLimitsTest, ErrorsQuoteAShortEscapedPartOfTheLine)
{
    const std::string longLine(300, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::string expected; // within the message
    };
    // The long texts are 300 bytes, well over the 80 that may be quoted. In the last case 79
    // letters are followed by a two-byte character: a cut at 80 would keep only its first byte, so
    // the quote ends at 79. Expected escapes are spelled with doubled backslashes, because the
    // message must hold a backslash and letters, not the control character itself.
    const Case cases[] = {
        {"a long line that is no key", "[Display]\n" + longLine + "\n",
         ":2: \"" + std::string(80, 'x') + "...\" is not a group"},
        {"a long value", "[Display]\nWidth=" + longLine + "\n", "Width: \"" + std::string(80, 'x') + "...\" is not a size"},
        {"a long unknown key", "[Display]\n" + longLine + "=1\n", "[Display] " + std::string(80, 'x') + "...: unknown key"},
        {"a long group", "[" + longLine + "]\n", "unknown group [" + std::string(80, 'x') + "...]"},
        {"control characters in a value", "[Display]\nWidth=1\x1b[2J\x07\n", "Width: \"1\\x1B[2J\\x07\" is not a size"},
        {"an escaped line feed in a value", "[Display]\nWidth=1\\n2\n", "Width: \"1\\n2\" is not a size"},
        {"a tab in a broken header", "[Dis\tplay\n", "malformed group header \"[Dis\\tplay\""},
        {"a long base", "[Device]\nBase=" + longLine + "\n", "\"" + std::string(80, 'x') + "...\" is not a built-in"},
        {"UTF-8 is not cut inside a character", "[Display]\nWidth=" + std::string(79, 'x') + "\xC3\xA9" + "\n",
         "\"" + std::string(79, 'x') + "...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileResult result = LoadProfileFile(Write(c.text));
        ASSERT_FALSE(result.profile);
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        // Without the cast, bytes of UTF-8 text would be negative where char is signed, and would
        // count as control characters.
        EXPECT_TRUE(std::none_of(result.error.begin(), result.error.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; }))
            << result.error;
        // The directory's length varies between runs, so it is added to the limit. The 200 bytes
        // left for the file name, wording and quote are too few for a whole 300-byte line.
        EXPECT_LT(result.error.size(), m_dir.string().size() + 200) << result.error;
    }
}

} // namespace
