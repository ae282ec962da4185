#pragma once
// The handheld's registry, kept in one hive file of ours: keys below
// HKEY_CURRENT_USER holding REG_DWORD values. Used by the framework's profile
// functions; nothing else in the program stores settings.
//
// The hive is $XDG_CONFIG_HOME/kelvane/registry.ini (default ~/.config), a
// GKeyFile with a group per key named by its full path
// ("HKEY_CURRENT_USER\software\Kelvane\kelvane\kelvane") and values typed in
// their text ("Metric=dword:00000001"). Key and value names match ignoring
// case, as the original registry does. A hive that cannot be read or parsed
// reads as empty; before anything is written over it, it is kept aside as
// registry.ini.corrupt-<UTC time>, so no stored data is ever lost. Writers
// hold a lock on registry.ini.lock from reading the hive to replacing it, so
// programs writing at once do not undo each other's changes; the holder also
// removes the temporary hives (registry.ini.XXXXXX) of writers killed mid-write.
// A hive that another user could have written (writable by group or others, or
// owned by anyone but root and the user running the program) is neither read nor
// replaced: it reads as empty, writes fail, and UnreadHiveEntries says why.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Key names from HKEY_CURRENT_USER down, e.g. {L"software", L"Kelvane", L"dash", L"dash"}.
using RegistryPath = std::vector<std::wstring>;

// Opens or creates each key of the path in turn (every prefix exists as a key
// afterwards). False when the path is empty or holds an unusable name, or when
// the hive cannot be written.
bool RegCreateKeyPath(const RegistryPath& path);

// The 4 bytes stored under the value, whatever its type; nullopt when the key
// or value does not exist or its data is not 4 bytes.
std::optional<std::uint32_t> RegQueryDword(const RegistryPath& path, const std::wstring& valueName);

// Writes the value as REG_DWORD into an existing key path (creating missing
// keys, as the profile functions open or create them first anyway). False when
// the hive cannot be written; the old value is then left as it was.
bool RegSetDword(const RegistryPath& path, const std::wstring& valueName, std::uint32_t value);

// What a program reading only `valueNames` in `key` passes over in the hive, one line each
// naming the file, the group and the key: a group that is neither that key nor one above
// it, a value anywhere else or of another name, one of theirs whose text is no number, or
// a hive that cannot be read at all. Names match ignoring case, as the reads do. Empty
// when there is no hive yet.
std::vector<std::string> UnreadHiveEntries(const RegistryPath& key, const std::vector<std::wstring>& valueNames);

// Points the registry at another hive file (tests); an empty path restores the default.
void SetRegistryHiveFile(const std::filesystem::path& hiveFile);

// Points the registry at `hiveFile` (empty: the default) for the object's lifetime, then
// puts the earlier choice back.
class ScopedRegistryHive {
public:
    explicit ScopedRegistryHive(const std::filesystem::path& hiveFile);
    ~ScopedRegistryHive();
    ScopedRegistryHive(const ScopedRegistryHive&) = delete;
    ScopedRegistryHive& operator=(const ScopedRegistryHive&) = delete;

private:
    std::filesystem::path m_previous;
};

// The hive file in use.
std::filesystem::path RegistryHiveFile();
