/*
 * Checks the life of the token that guards the remote view: made at random, kept in a private
 * file, read back and compared. Loading makes the file on first use and returns the same token
 * afterwards. Reading refuses a file by its permissions, its kind or its content, and gives the
 * reason in the error text.
 */
#include "remote/ServeToken.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

namespace {

// Keeps only the permission bits. If stat fails, the zeroed struct gives 0, which matches none of
// the expected modes.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(ServeToken, NewTokensAre256BitsOfHexAndDiffer)
{
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        const std::string token = NewServeToken();
        EXPECT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(token);
    }
    // A set drops duplicates, so 8 entries mean that all 8 tokens differ.
    EXPECT_EQ(seen.size(), 8u);
}

TEST(ServeToken, MadeOncePrivateThenReadBack)
{
    TemporaryDirectory dir;
    const auto file = dir.Path() / "config" / "kelvane" / "serve-token";
    std::string first, second, error;
    bool made = false;
    // Neither folder above the file exists yet, so the call has to make them as well.
    ASSERT_TRUE(LoadOrMakeServeToken(file, &first, &made, &error)) << error;
    EXPECT_TRUE(made);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    ASSERT_TRUE(LoadOrMakeServeToken(file, &second, &made, &error)) << error;
    // `made` still holds true from the first call, so the second must set it to false itself.
    EXPECT_FALSE(made);
    EXPECT_EQ(first, second);
}

TEST(ServeToken, RefusesFilesOthersMayReadOrThatHoldNoToken)
{
    TemporaryDirectory dir;
    const std::string good(40, 'k');
    // The first two rows hold a good token, so only the mode can be the reason; the others are
    // private, so only the content can. 31 characters is one short of the minimum.
    struct Case {
        const char* what;
        std::string content;
        mode_t mode;
        const char* says;
    } cases[] = {
        {"readable by the group", good + "\n", 0640, "private"},
        {"readable by everyone", good, 0604, "private"},
        {"too short", std::string(31, 'k'), 0600, "at least 32"},
        {"a character a URL changes", std::string(40, 'k') + "&", 0600, "at least 32"},
        {"two lines", good + "\n" + good + "\n", 0600, "at least 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.WriteFile("token", c.content);
        ::chmod(file.c_str(), c.mode);
        std::string token, error;
        EXPECT_FALSE(ReadServeToken(file, &token, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A single line ending, here CR and LF, is dropped from the token, while the second line in
    // the cases above is refused.
    const auto file = dir.WriteFile("token", good + "\r\n");
    ::chmod(file.c_str(), 0600);
    std::string token, error;
    ASSERT_TRUE(ReadServeToken(file, &token, &error)) << error;
    EXPECT_EQ(token, good);
    // A link is not followed, a folder is not a file, a missing file is said so.
    std::filesystem::create_symlink(file, dir.Path() / "link");
    EXPECT_FALSE(ReadServeToken(dir.Path() / "link", &token, &error));
    EXPECT_FALSE(ReadServeToken(dir.Path(), &token, &error));
    EXPECT_FALSE(ReadServeToken(dir.Path() / "missing", &token, &error));
}

TEST(ServeToken, SameTokenOnlyForTheWholeToken)
{
    const std::string token(64, 'a');
    EXPECT_TRUE(SameToken(token, token));
    EXPECT_FALSE(SameToken(token.substr(0, 63), token));
    EXPECT_FALSE(SameToken(token + "a", token));
    EXPECT_FALSE(SameToken(std::string(63, 'a') + "b", token));
    EXPECT_FALSE(SameToken("", token));
    EXPECT_FALSE(SameToken("", "")); // no token is never a match
}
