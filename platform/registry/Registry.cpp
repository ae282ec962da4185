/*
 * Keeps registry-style keys and 32-bit values in an INI file, the hive, handled through GLib's
 * GKeyFile. Nothing is cached: each call turns its path into a group name, loads the whole file,
 * looks groups and keys up without regard to case, and a writer then replaces the file. One mutex
 * keeps the process's threads apart, and writers also hold a lock file from load to save. A hive
 * that cannot be read counts as empty and is moved aside before a new one is written; a refused
 * one is never touched.
 */
#include "platform/registry/Registry.h"

#include "core/BoundedInteger.h"
#include "core/FileTrust.h"
#include "core/LeftoverTemporaries.h"

#include <glib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>
#include <system_error>

namespace {

// The first part of every group this code makes: a path of Software and App becomes
// [HKEY_CURRENT_USER\Software\App].
constexpr const char* ROOT_KEY = "HKEY_CURRENT_USER";

// Guards g_hiveOverride and is held through a whole load, change and save. It is not recursive, so
// code holding it uses HiveFileLocked, not RegistryHiveFile.
std::mutex g_hiveMutex;
// Empty means the default file.
std::filesystem::path g_hiveOverride;

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// Frees the strings as well as the array that holds them, as GLib's lists of groups and keys need.
struct StrvDeleter {
    void operator()(char** v) const { g_strfreev(v); }
};
using StrvPtr = std::unique_ptr<char*, StrvDeleter>;

struct ErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

// Only absolute values count, so a relative or empty XDG_CONFIG_HOME falls through to HOME. With
// neither, the path is empty: reads then find nothing and writes fail.
std::filesystem::path DefaultHiveFile()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config) / "kelvane" / "registry.ini";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config" / "kelvane" / "registry.ini";
    return {};
}

// The caller must hold g_hiveMutex.
std::filesystem::path HiveFileLocked()
{
    return g_hiveOverride.empty() ? DefaultHiveFile() : g_hiveOverride;
}

// Nothing for text that has no valid UTF-8 form, which makes the whole name unusable to the
// callers.
std::optional<std::string> ToUtf8(const std::wstring& text)
{
    static_assert(sizeof(wchar_t) == sizeof(gunichar), "wide strings hold UCS-4 on this platform");
    GCharPtr utf8(g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.data()),
                                 static_cast<glong>(text.size()), nullptr, nullptr, nullptr));
    // g_ucs4_to_utf8 encodes lone surrogates; a key file must hold valid UTF-8.
    if (!utf8 || !g_utf8_validate(utf8.get(), -1, nullptr))
        return std::nullopt;
    return std::string(utf8.get());
}

bool HasControlOrBracket(const std::string& name)
{
    // Unsigned, because the bytes of a non-ASCII UTF-8 letter are 0x80 and up; as signed chars
    // they would be negative and pass for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '[' || c == ']')
            return true;
    }
    return false;
}

// A key name becomes part of a group header: it cannot be empty, hold the
// path separator, or hold what would end the header line.
std::optional<std::string> GroupName(const RegistryPath& path)
{
    // The root by itself is not a key that can be created or hold values.
    if (path.empty())
        return std::nullopt;
    std::string group = ROOT_KEY;
    for (const std::wstring& key : path) {
        auto name = ToUtf8(key);
        if (!name || name->empty() || name->find('\\') != std::string::npos || HasControlOrBracket(*name))
            return std::nullopt;
        group += '\\';
        group += *name;
    }
    return group;
}

// A value name becomes a key of its group: GKeyFile refuses '=', brackets,
// surrounding spaces, and a leading '#' would read back as a comment.
std::optional<std::string> ValueKey(const std::wstring& valueName)
{
    auto name = ToUtf8(valueName);
    // Emptiness is tested before front() and back(), which need at least one character.
    if (!name || name->empty() || HasControlOrBracket(*name) || name->find('=') != std::string::npos ||
        name->front() == '#' || name->front() == ' ' || name->back() == ' ')
        return std::nullopt;
    return name;
}

// Full Unicode case folding, so letters outside ASCII match too. Both strings must be valid UTF-8.
bool SameName(const char* a, const char* b)
{
    GCharPtr foldedA(g_utf8_casefold(a, -1));
    GCharPtr foldedB(g_utf8_casefold(b, -1));
    return std::strcmp(foldedA.get(), foldedB.get()) == 0;
}

// Registry names ignore case: find the group or key as it is already spelt.
std::optional<std::string> FindGroup(GKeyFile* file, const std::string& group)
{
    // A hand-edited file may hold two spellings of one group; the first in the file wins.
    StrvPtr groups(g_key_file_get_groups(file, nullptr));
    for (char** g = groups.get(); g && *g; ++g) {
        if (SameName(*g, group.c_str()))
            return std::string(*g);
    }
    return std::nullopt;
}

std::optional<std::string> FindKey(GKeyFile* file, const std::string& group, const std::string& key)
{
    // A group that does not exist gives a null list, which the loop takes as no keys.
    StrvPtr keys(g_key_file_get_keys(file, group.c_str(), nullptr, nullptr));
    for (char** k = keys.get(); k && *k; ++k) {
        if (SameName(*k, key.c_str()))
            return std::string(*k);
    }
    return std::nullopt;
}

// A loaded hive. `file` is never null after LoadHive, so callers can look things up in a missing,
// damaged or refused hive and simply find nothing.
struct Hive {
    KeyFilePtr file{g_key_file_new()};
    bool damaged = false; // the file exists but could not be read or parsed
    bool refused = false; // another user could have written it: neither read nor replaced
    std::string why;      // when damaged or refused, the reason
};

Hive LoadHive(const std::filesystem::path& hiveFile)
{
    Hive hive;
    // With no path there is an empty hive that is not damaged; SaveHive refuses the empty path
    // later.
    if (hiveFile.empty())
        return hive;
    // Marks the hive and hands it back, still holding an empty key file.
    auto damaged = [&](std::string why) {
        hive.damaged = true;
        hive.why = std::move(why);
        return std::move(hive);
    };
    // Not blocking: a pipe in the hive's place must not hang the program.
    const int fd = open(hiveFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // No file yet is the normal first run. Any other failure, such as missing permission, counts
    // as damage, so a later save keeps the file aside instead of overwriting it.
    if (fd < 0)
        return errno == ENOENT ? std::move(hive) : damaged(std::strerror(errno));
    struct stat info {};
    // Asked of the open descriptor, not of the name, so the type, owner and mode belong to the
    // very file read below.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string why = S_ISREG(info.st_mode) ? std::strerror(errno) : "not a regular file";
        close(fd);
        return damaged(why);
    }
    // Settings another user could have written are not this user's: the hive reads as
    // empty, and is left as it is for its owner to mend.
    if (std::string problem = UntrustedFileProblem(hiveFile.string(), info.st_uid, info.st_mode, geteuid());
        !problem.empty()) {
        close(fd);
        hive.refused = true;
        hive.why = std::move(problem);
        return hive;
    }
    std::string data;
    char block[4096];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        // Interrupted by a signal before anything was read: try again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first, because close() may change errno.
            const int error = errno;
            close(fd);
            return damaged(std::strerror(error));
        }
        if (got == 0)
            break;
        data.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    GError* rawError = nullptr;
    if (!g_key_file_load_from_data(hive.file.get(), data.data(), data.size(), G_KEY_FILE_KEEP_COMMENTS, &rawError)) {
        ErrorPtr error(rawError);
        // A failed parse can leave part of the file behind, so lookups get a fresh, empty one.
        hive.file.reset(g_key_file_new());
        return damaged(error->message);
    }
    return hive;
}

// Sixteen characters with no colon or space, fit for a file name, and sorting by name also sorts
// by time.
std::string UtcStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Keeps a damaged hive under a name of its own so writing a new one loses nothing.
bool KeepAside(const std::filesystem::path& hiveFile)
{
    std::error_code ec;
    // Nothing there means nothing to lose. symlink_status does not follow links, so even a link
    // that leads nowhere counts as present and is moved.
    if (!std::filesystem::exists(std::filesystem::symlink_status(hiveFile, ec)))
        return true;
    std::string base = hiveFile.string() + ".corrupt-" + UtcStamp();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Tries the plain name, then "-1" up to "-999", so several damaged hives within one second
        // each keep their own name.
        std::string target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)))
            continue;
        // The target lies in the same folder, so this is a plain rename and the contents are never
        // copied.
        return std::rename(hiveFile.c_str(), target.c_str()) == 0;
    }
    return false;
}

// Writes the whole hive. The caller holds g_hiveMutex and a HiveWriteLock taken before the hive
// was loaded.
bool SaveHive(const std::filesystem::path& hiveFile, Hive& hive)
{
    if (hiveFile.empty() || hive.refused)
        return false;
    // If the damaged file cannot be moved out of the way, nothing is written over it.
    if (hive.damaged) {
        if (!KeepAside(hiveFile))
            return false;
        hive.damaged = false;
    }
    std::string directory = hiveFile.parent_path().string();
    // Succeeds when the folder already exists; folders it makes are open to this user alone.
    if (g_mkdir_with_parents(directory.c_str(), 0700) != 0)
        return false;
    gsize length = 0;
    GCharPtr data(g_key_file_to_data(hive.file.get(), &length, nullptr));
    if (!data)
        return false;
    GError* rawError = nullptr;
    // The new text goes to a temporary file that is synced and renamed over the hive, so a reader
    // or a crash meets either the old hive or the new one, never half of one.
    if (!g_file_set_contents_full(hiveFile.c_str(), data.get(), static_cast<gssize>(length),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_DURABLE),
                                  0600, &rawError)) {
        ErrorPtr error(rawError);
        return false;
    }
    return true;
}

// Held from loading the hive to saving it, so programs writing the same hive at
// once (two dashboards, or a settings tool) cannot lose each other's changes.
// Threads of this process are kept apart by g_hiveMutex as well.
class HiveWriteLock {
public:
    // Waits for as long as another program holds the lock. It reports no error itself, so callers
    // must check Held() before writing.
    explicit HiveWriteLock(const std::filesystem::path& hiveFile)
    {
        if (hiveFile.empty())
            return;
        std::string directory = hiveFile.parent_path().string();
        if (g_mkdir_with_parents(directory.c_str(), 0700) != 0)
            return;
        // A file apart from the hive, because each save puts a new file in the hive's place: a
        // lock on the old one would not stop a program that opens the new one.
        std::string lockFile = hiveFile.string() + ".lock";
        m_fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
        // g_file_set_contents_full writes the new hive to "registry.ini.XXXXXX"
        // beside it and renames that over the hive, all under this lock.
        if (m_fd >= 0)
            RemoveLeftoverTemporaries(hiveFile);
    }
    // The lock file itself stays: were it removed, one program could hold the deleted file while
    // another locks a new one.
    ~HiveWriteLock()
    {
        if (m_fd >= 0)
            close(m_fd); // releases the lock
    }
    // A copy would close the same descriptor twice.
    HiveWriteLock(const HiveWriteLock&) = delete;
    HiveWriteLock& operator=(const HiveWriteLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// GKeyFile has no call that adds an empty group; setting and removing a key leaves it.
void AddGroup(GKeyFile* file, const std::string& group)
{
    // The caller has checked that the group is absent, so no real key of that name can be
    // overwritten.
    g_key_file_set_value(file, group.c_str(), "placeholder", "");
    g_key_file_remove_key(file, group.c_str(), "placeholder", nullptr);
}

// Adds every missing key of the path; the group of the full path is returned as spelt.
std::optional<std::string> EnsureKeys(GKeyFile* file, const RegistryPath& path, bool& changed)
{
    // For Software\App it first looks for the group of Software, then for that of Software\App.
    // `changed` turns true if either was added and is never set back to false.
    std::optional<std::string> group;
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
        RegistryPath prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
        // Fails at the first name that is not allowed; groups added before it exist only in
        // memory.
        auto name = GroupName(prefix);
        if (!name)
            return std::nullopt;
        group = FindGroup(file, *name);
        if (!group) {
            AddGroup(file, *name);
            // Just added, so the caller's spelling is the stored one.
            group = name;
            changed = true;
        }
    }
    return group;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "dword:0000002a" (REG_DWORD), "hex:2a,00,00,00" (4 bytes of another type, low byte
// first), or a plain decimal number as a person writes it by hand ("Metric=0").
std::optional<std::uint32_t> ParseFourBytes(const std::string& text)
{
    // Tried first and limited to 32 bits: 4294967295 is taken, 4294967296 is not.
    if (auto number = ParseBoundedInteger(text, 0, 0xFFFFFFFFu))
        return static_cast<std::uint32_t>(*number);
    if (text.rfind("dword:", 0) == 0) {
        std::string digits = text.substr(6);
        // More than eight digits would push the top ones out of the 32 bits unnoticed. Fewer are
        // accepted: "dword:2a" is 42.
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                return std::nullopt;
            // Each digit moves the earlier ones up four bits: for "2a", 2 becomes 32, and 32 | 10
            // is 42.
            value = value << 4 | static_cast<std::uint32_t>(d);
        }
        return value;
    }
    if (text.rfind("hex:", 0) == 0) {
        std::string bytes = text.substr(4);
        // Four pairs of digits and three commas make exactly 11 characters, which also keeps every
        // index below in range.
        if (bytes.size() != 11)
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            // Byte i starts at character 3 * i, with a comma after each but the last.
            int hi = HexDigit(bytes[static_cast<std::size_t>(i * 3)]);
            int lo = HexDigit(bytes[static_cast<std::size_t>(i * 3 + 1)]);
            if (hi < 0 || lo < 0 || (i < 3 && bytes[static_cast<std::size_t>(i * 3 + 2)] != ','))
                return std::nullopt;
            // Widened before shifting, so a last byte of ff fits in the top eight bits.
            // "2a,01,00,00" gives 42 + 256 = 298.
            value |= static_cast<std::uint32_t>(hi << 4 | lo) << (8 * i);
        }
        return value;
    }
    return std::nullopt;
}

} // namespace

// Makes the key and every missing key above it. True when all of them exist afterwards, false for
// a name that is not allowed, a lock not obtained or a failed write.
bool RegCreateKeyPath(const RegistryPath& path)
{
    if (!GroupName(path))
        return false;
    std::lock_guard lock(g_hiveMutex);
    std::filesystem::path hiveFile = HiveFileLocked();
    {
        // Opening keys that all exist writes nothing, so needs no write access.
        Hive hive = LoadHive(hiveFile);
        bool changed = false;
        if (!EnsureKeys(hive.file.get(), path, changed))
            return false;
        // A damaged hive goes on to the locked part, which sets it aside and writes a new one.
        if (!changed && !hive.damaged)
            return true;
    }
    HiveWriteLock writeLock(hiveFile);
    if (!writeLock.Held())
        return false;
    Hive hive = LoadHive(hiveFile); // again: another program may have written meanwhile
    bool changed = false;
    if (!EnsureKeys(hive.file.get(), path, changed))
        return false;
    // Another program may have created the same keys before the lock was granted; then there is
    // nothing left to write.
    if (!changed && !hive.damaged)
        return true;
    return SaveHive(hiveFile, hive);
}

// Nothing is returned alike for a bad name, a missing, damaged or refused hive, an absent value
// and text that is not a number. No file lock is needed, since a save replaces the hive in one
// step.
std::optional<std::uint32_t> RegQueryDword(const RegistryPath& path, const std::wstring& valueName)
{
    auto name = GroupName(path);
    auto key = ValueKey(valueName);
    if (!name || !key)
        return std::nullopt;
    std::lock_guard lock(g_hiveMutex);
    Hive hive = LoadHive(HiveFileLocked());
    auto group = FindGroup(hive.file.get(), *name);
    if (!group)
        return std::nullopt;
    auto storedKey = FindKey(hive.file.get(), *group, *key);
    if (!storedKey)
        return std::nullopt;
    // The raw text, without GKeyFile's unescaping; ParseFourBytes decides what it means.
    GCharPtr text(g_key_file_get_value(hive.file.get(), group->c_str(), storedKey->c_str(), nullptr));
    if (!text)
        return std::nullopt;
    return ParseFourBytes(text.get());
}

// Creates the key when it is missing. It takes the write lock at once, since it always saves, even
// when the value is unchanged.
bool RegSetDword(const RegistryPath& path, const std::wstring& valueName, std::uint32_t value)
{
    auto key = ValueKey(valueName);
    if (!GroupName(path) || !key)
        return false;
    std::lock_guard lock(g_hiveMutex);
    std::filesystem::path hiveFile = HiveFileLocked();
    HiveWriteLock writeLock(hiveFile);
    if (!writeLock.Held())
        return false;
    Hive hive = LoadHive(hiveFile);
    bool changed = false;
    auto group = EnsureKeys(hive.file.get(), path, changed);
    if (!group)
        return false;
    // Writes under the spelling already in the file. Setting "metric" beside a stored "Metric"
    // would add a second key, and RegQueryDword would go on finding the first.
    std::string storedKey = FindKey(hive.file.get(), *group, *key).value_or(*key);
    char text[24];
    // 42 is written as dword:0000002a, whatever form the value had before.
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    g_key_file_set_value(hive.file.get(), group->c_str(), storedKey.c_str(), text);
    return SaveHive(hiveFile, hive);
}

// One line of text for each thing in the hive that the settings do not take up: an unknown group,
// an unknown value, or a value that cannot be parsed. It only reads, and an empty result means
// there is nothing to report.
std::vector<std::string> UnreadHiveEntries(const RegistryPath& key, const std::vector<std::wstring>& valueNames)
{
    std::vector<std::string> lines;
    const std::optional<std::string> settings = GroupName(key);
    if (!settings)
        return lines;
    std::vector<std::string> names;
    std::string nameList;
    for (const std::wstring& valueName : valueNames) {
        // Names that could not be stored as a key are left out of both the list and the messages.
        if (std::optional<std::string> name = ValueKey(valueName)) {
            nameList += (names.empty() ? "" : ", ") + *name;
            names.push_back(*name);
        }
    }
    // The keys above the settings' own exist only to hold it, and hold no values.
    std::vector<std::string> above{ROOT_KEY};
    // Dereferenced unchecked because the full path was accepted above, and so is each shorter part
    // of it. For a key A\B\C this adds the groups of A and of A\B.
    for (std::size_t depth = 1; depth < key.size(); ++depth)
        above.push_back(*GroupName(RegistryPath(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(depth))));

    std::lock_guard lock(g_hiveMutex);
    const std::filesystem::path hiveFile = HiveFileLocked();
    Hive hive = LoadHive(hiveFile);
    const std::string file = hiveFile.string();
    const std::string home = "[" + *settings + "]";
    // A refused or damaged hive gets this single line, since its key file is empty and has no
    // entries to walk.
    if (hive.refused) {
        lines.push_back(file + " is not taken as the settings hive, so every setting has its default and none is "
                               "stored: it " +
                        hive.why);
        return lines;
    }
    if (hive.damaged) {
        lines.push_back(file + " cannot be read (" + hive.why + "), so every setting has its default; the settings are " +
                        nameList + " in " + home);
        return lines;
    }
    // Compares as the lookups do, so a setting spelt in another case is not reported.
    auto isSetting = [&](const char* name) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(name, n.c_str()); });
    };
    StrvPtr groups(g_key_file_get_groups(hive.file.get(), nullptr));
    for (char** g = groups.get(); g && *g; ++g) {
        const std::string group = "[" + std::string(*g) + "]";
        const bool own = SameName(*g, settings->c_str());
        const bool holder =
            std::any_of(above.begin(), above.end(), [&](const std::string& a) { return SameName(*g, a.c_str()); });
        // A group that is neither the settings' own nor one above it gets one line for the whole
        // group, not one for each of its keys.
        if (!own && !holder) {
            lines.push_back(file + ": " + group + " is not read; the settings are " + nameList + " in " + home);
            continue;
        }
        StrvPtr keys(g_key_file_get_keys(hive.file.get(), *g, nullptr, nullptr));
        for (char** k = keys.get(); k && *k; ++k) {
            // A group above the settings is expected to be there, so only values put into it are
            // reported.
            if (!own) {
                lines.push_back(file + ": " + group + " " + *k + " is not read; the settings are " + nameList + " in " +
                                home);
            } else if (!isSetting(*k)) {
                lines.push_back(file + ": " + group + " " + *k + " is not read; the settings there are " + nameList);
            } else {
                GCharPtr text(g_key_file_get_value(hive.file.get(), *g, *k, nullptr));
                // The same parser as RegQueryDword uses, so a value is reported here exactly when
                // reading it would yield nothing.
                if (text && !ParseFourBytes(text.get()))
                    lines.push_back(file + ": " + group + " " + *k + "=" + text.get() +
                                    " is not read: a value is dword: and eight hex digits, or decimal digits, as in " +
                                    *k + "=0");
            }
        }
    }
    return lines;
}

// Every later call uses this file; an empty path goes back to the default one.
void SetRegistryHiveFile(const std::filesystem::path& hiveFile)
{
    std::lock_guard lock(g_hiveMutex);
    g_hiveOverride = hiveFile;
}

// Switches to another hive file for the object's lifetime, for all threads and not just the one
// that made it.
ScopedRegistryHive::ScopedRegistryHive(const std::filesystem::path& hiveFile)
{
    std::lock_guard lock(g_hiveMutex);
    m_previous = std::exchange(g_hiveOverride, hiveFile);
}

// Puts back what was in force at construction, so nested objects must end in the reverse order of
// their making.
ScopedRegistryHive::~ScopedRegistryHive()
{
    std::lock_guard lock(g_hiveMutex);
    g_hiveOverride = std::move(m_previous);
}

// Empty when no file was set and the environment gives no place for one.
std::filesystem::path RegistryHiveFile()
{
    std::lock_guard lock(g_hiveMutex);
    return HiveFileLocked();
}
