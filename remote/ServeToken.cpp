/*
 * Finds, makes, checks and compares the secret that opens the remote view. LoadOrMakeServeToken
 * sends an existing file through ReadServeToken; only when there is none does NewServeToken supply
 * 64 digits for a file created exclusively. Whichever way it fails, *error is filled and *token is
 * left as it was. SameToken compares a given string with the expected one and needs nothing from
 * the other functions.
 */
#include "remote/ServeToken.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t TOKEN_BYTES = 32;
constexpr std::size_t MIN_TOKEN_LENGTH = 32;
constexpr std::size_t MAX_TOKEN_FILE = 4096;

bool UrlSafe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

std::filesystem::path DefaultServeTokenFile()
{
    // A relative value is passed over and HOME is tried, since it would make the place depend on
    // the directory the program was started in.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "kelvane" / "serve-token";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config" / "kelvane" / "serve-token";
    return {};
}

std::string NewServeToken()
{
    unsigned char bytes[TOKEN_BYTES];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            // A signal can interrupt the call before it delivers anything, so that is retried;
            // another error gives the empty string LoadOrMakeServeToken tests for.
            if (errno == EINTR)
                continue;
            return {};
        }
        got += static_cast<std::size_t>(n);
    }
    static const char HEX[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: the byte 167 (0xa7) becomes 'a', then '7'.
        token.push_back(HEX[b >> 4]);
        token.push_back(HEX[b & 15]);
    }
    return token;
}

bool ReadServeToken(const std::filesystem::path& file, std::string* token, std::string* error)
{
    const std::string name = file.string();
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so that the regular-file test
    // below can reject it.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = Errno("cannot read the token file " + name);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = "the token file " + name + " is not a regular file";
        return false;
    }
    // Asked of the open descriptor, so the answer belongs to the very file that is read. Mode 0600
    // passes; 0640 leaves 040 after the mask and is refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        *error = "the token file " + name + " must be yours and private (chmod 600)";
        return false;
    }
    // The extra byte leaves room for 4096 characters and a newline; 4097 token characters fill the
    // buffer and fail the length test.
    std::string text(MAX_TOKEN_FILE + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = Errno("cannot read the token file " + name);
            ::close(fd);
            return false;
        }
        if (n == 0 || (got += static_cast<std::size_t>(n)) == text.size())
            break;
    }
    ::close(fd);
    text.resize(got);
    // Strips one "\n" or "\r\n"; a second line end stays and fails UrlSafe.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.size() < MIN_TOKEN_LENGTH || text.size() > MAX_TOKEN_FILE ||
        !std::all_of(text.begin(), text.end(), UrlSafe)) {
        *error = "the token file " + name + " must hold one token of at least " + std::to_string(MIN_TOKEN_LENGTH) +
                 " characters of A-Z a-z 0-9 - _ . ~";
        return false;
    }
    *token = std::move(text);
    return true;
}

bool LoadOrMakeServeToken(const std::filesystem::path& file, std::string* token, bool* made, std::string* error)
{
    *made = false;
    struct stat info {};
    // lstat also sees a dangling symbolic link, which ReadServeToken then refuses instead of a
    // token being made through it.
    if (::lstat(file.c_str(), &info) == 0 || errno != ENOENT)
        return ReadServeToken(file, token, error);

    std::error_code ignored;
    const std::filesystem::path folder = file.parent_path();
    // Only a folder made here gets its mode set; an existing one keeps its own.
    if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder, ignored);
        ::chmod(folder.c_str(), 0700);
    }
    const std::string fresh = NewServeToken();
    if (fresh.empty()) {
        *error = Errno("cannot draw a token from the system's random source");
        return false;
    }
    // O_EXCL lets just one of two simultaneous runs create the file, and the mode is private from
    // the start.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) // made meanwhile by another run: take that one
            return ReadServeToken(file, token, error);
        *error = Errno("cannot make the token file " + file.string());
        return false;
    }
    const std::string line = fresh + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file left behind would be read, not replaced, at the next start.
    if (!written) {
        *error = Errno("cannot write the token file " + file.string());
        ::unlink(file.c_str());
        return false;
    }
    *token = fresh;
    *made = true;
    return true;
}

bool SameToken(const std::string& given, const std::string& expected)
{
    // Every byte of the expected token is looked at, whatever was given.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(expected[i]));
    }
    // Without the second test, two empty strings would match.
    return difference == 0 && !expected.empty();
}
