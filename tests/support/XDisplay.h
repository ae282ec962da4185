#pragma once
// A private X display for a test: Xvfb picks a free number and writes it to
// descriptor 3; the server is ended by its process id with the object.
#include "tests/support/ChildProcess.h"

#include <filesystem>
#include <string>
#include <thread>

class XDisplay {
public:
    // size as Xvfb takes it, e.g. "800x700x24".
    bool Start(const std::filesystem::path& dir, const std::string& size)
    {
        using namespace std::chrono;
        std::string numberFile = (dir / "display").string();
        if (!m_server.Start({"Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp"}, dir / "xvfb.out",
                            dir / "xvfb.err", {}, numberFile))
            return false;
        auto deadline = steady_clock::now() + seconds(10);
        while (steady_clock::now() < deadline && m_server.Running()) {
            std::string text = ReadFileText(numberFile);
            if (!text.empty() && text.back() == '\n') {
                m_name = ":" + text.substr(0, text.size() - 1);
                return true;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }
    const std::string& Name() const { return m_name; }
    // Ends the server under its clients, as a crash or a closed session would.
    void Stop() { m_server.End(); }

private:
    ChildProcess m_server;
    std::string m_name;
};
