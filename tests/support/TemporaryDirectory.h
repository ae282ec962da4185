#pragma once
// A fresh directory under the system's temporary folder, removed with all its
// contents when the object goes (unless kept).
#include <filesystem>
#include <string>
#include <string_view>

class TemporaryDirectory {
public:
    // The directory's name starts with `prefix` (a tag naming the test area).
    explicit TemporaryDirectory(std::string_view prefix = "kelvane");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Writes `bytes` as they are to the file `name` in the directory; its path.
    std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) const;
    // Leaves the directory in place, e.g. for a failing run's picture to look at.
    void Keep() { m_keep = true; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};
