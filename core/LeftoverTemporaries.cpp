/*
 * Scans the file's folder once and removes what a killed writer left, choosing by name first and
 * by file type second. Errors are swallowed, so the cleanup does what it can and reports nothing.
 */
#include "core/LeftoverTemporaries.h"

#include <string>
#include <system_error>

namespace {

constexpr std::size_t SUFFIX_LENGTH = 6; // mkstemp's XXXXXX

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool IsTemporaryName(std::string_view name, std::string_view fileName)
{
    // The length test comes first and keeps the index of the dot in range: for a.ini, a match has
    // 5 + 1 + 6 = 12 characters.
    if (fileName.empty() || name.size() != fileName.size() + 1 + SUFFIX_LENGTH ||
        name.substr(0, fileName.size()) != fileName || name[fileName.size()] != '.')
        return false;
    for (char c : name.substr(fileName.size() + 1))
        if (!IsAsciiLetterOrDigit(c))
            return false;
    return true;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& file)
{
    const std::string fileName = file.filename().string();
    std::error_code ec;
    std::filesystem::directory_iterator it(file.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!IsTemporaryName(it->path().filename().string(), fileName))
            continue;
        // Kept apart from ec, so one entry that fails does not end the scan.
        std::error_code statusError;
        // remove() takes a link itself, never its target; links are not ours at all.
        if (it->symlink_status(statusError).type() == std::filesystem::file_type::regular) {
            std::error_code removeError;
            std::filesystem::remove(it->path(), removeError);
        }
    }
}
