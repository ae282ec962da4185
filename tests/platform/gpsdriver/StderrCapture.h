#pragma once
// Everything the process writes to stderr while one of these lives, to count the notices.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Everything written to stderr while it lives, for the notices.
class StderrCapture {
public:
    explicit StderrCapture(std::filesystem::path file) : m_file(std::move(file))
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int fd = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // How many whole lines read exactly `line`.
    int Count(const std::string& line) const
    {
        std::fflush(stderr);
        std::ifstream in(m_file);
        int count = 0;
        for (std::string text; std::getline(in, text);)
            count += text == line ? 1 : 0;
        return count;
    }

private:
    std::filesystem::path m_file;
    int m_saved = -1;
};

