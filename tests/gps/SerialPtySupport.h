#pragma once
// Serial mode over real pseudo-terminals: a port the device profile maps, which
// can be pulled and plugged again, and the waits the receiver tests share.
#include "gps/CGpsReceiver.h"
#include "tests/support/TestPseudoTerminal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Refreshes until `done` holds or the wait runs out.
inline bool RefreshUntil(CGpsReceiver& receiver, const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        receiver.Refresh();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A serial port as the device profile maps it: a fixed path (a link in the
// device root) to whichever pseudo-terminal stands behind it, so a receiver
// plugged in again appears at the same path.
class MappedPort {
public:
    explicit MappedPort(std::filesystem::path link) : m_link(std::move(link)) { Plug(); }

    // A new terminal behind the path; the link is replaced in one rename, so
    // a scan running meanwhile sees the old terminal or the new one.
    void Plug()
    {
        m_pty = std::make_unique<TestPseudoTerminal>(TestPseudoTerminal::SlaveMode::Raw);
        std::filesystem::path next = m_link;
        next += ".next";
        std::filesystem::remove(next);
        std::filesystem::create_symlink(m_pty->SlavePath(), next);
        std::filesystem::rename(next, m_link);
    }
    void Pull() { m_pty->CloseMaster(); }

    TestPseudoTerminal& Pty() { return *m_pty; }
    const std::filesystem::path& Path() const { return m_link; }

private:
    std::filesystem::path m_link;
    std::unique_ptr<TestPseudoTerminal> m_pty;
};

// Writes the bytes and waits until the reader has handled every line in
// them (a reader that is not reading yet gets them once it opens), then
// refreshes once. False when the lines were not all handled in `limit`.
inline bool SendAndRefresh(CGpsReceiver& receiver, TestPseudoTerminal& pty, const std::string& bytes,
                    std::chrono::seconds limit = std::chrono::seconds(10))
{
    const std::uint64_t target =
        receiver.m_reader.m_nLinesEnded.load() + static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    pty.Write(bytes);
    const bool handled = RefreshUntil(receiver, [&] { return receiver.m_reader.m_nLinesEnded.load() >= target; }, limit);
    receiver.Refresh();
    return handled;
}

inline bool WaitUntilReaderEnds(const CGpsReceiver& receiver)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver.m_reader.IsReading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !receiver.m_reader.IsReading();
}

