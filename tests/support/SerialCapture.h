#pragma once
// Captures replayed into a pseudo-terminal as a serial receiver would send them.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// A capture as a serial receiver sends it: '#' lines dropped, every line
// ending in CR LF whatever the file used (CR LF, LF or a bare CR).
inline std::string CaptureAsSerialStream(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::string out;
    std::string line;
    const auto flush = [&] {
        if (!line.empty() && line.front() != '#')
            out += line + "\r\n";
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            flush();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line.push_back(c);
        }
    }
    flush();
    return out;
}
