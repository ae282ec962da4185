#include "core/Notice.h"

#include <atomic>
#include <mutex>
#include <cstdio>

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
    // One fwrite under stdio's stream lock, so lines of several threads never mix;
    // a notice that cannot be written is dropped.
    std::fwrite(line.data(), 1, line.size(), stderr);
}
