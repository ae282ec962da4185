#include "core/Notice.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_noticeMutex;
std::string g_noticeProgram = "kelvane";
std::atomic<bool> g_noticesQuiet{false};

} // namespace

void SetNoticeProgramName(std::string name)
{
    std::lock_guard<std::mutex> guard(g_noticeMutex);
    g_noticeProgram = std::move(name);
}

void SetNoticesQuiet(bool quiet) { g_noticesQuiet.store(quiet); }

bool NoticesQuiet() { return g_noticesQuiet.load(); }

void Notice(const std::string& text)
{
    if (g_noticesQuiet.load())
        return;
    std::string line;
    {
        std::lock_guard<std::mutex> guard(g_noticeMutex);
        line = g_noticeProgram;
    }
    line += ": ";
    line += text;
    line += '\n';
    // A notice that cannot be written is dropped: stderr closed is no reason to stop.
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}
