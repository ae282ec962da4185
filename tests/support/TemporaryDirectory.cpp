/*
 * Creates a uniquely named directory on construction and deletes its tree on destruction unless
 * kept.
 */
#include "tests/support/TemporaryDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

TemporaryDirectory::TemporaryDirectory(std::string_view prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    if (m_keep)
        return;
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which would end the
    // program from a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryDirectory::WriteFile(const std::string& name, std::string_view bytes) const
{
    std::filesystem::path file = m_path / name;
    // The unnamed stream closes with this statement, so the bytes are flushed before the path is
    // returned.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}
