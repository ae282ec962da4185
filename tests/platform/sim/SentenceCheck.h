#pragma once
// Test-side reading of NMEA text: sentences split at CR LF, checksum verified,
// fields split at every comma (empty fields kept).
#include <cstdio>
#include <string>
#include <vector>

struct CheckedSentence {
    std::string text;                // without the CR LF
    std::vector<std::string> fields; // of the part before '*'
    bool checksumValid = false;
};

inline CheckedSentence CheckSentence(const std::string& line)
{
    CheckedSentence s;
    s.text = line;
    std::size_t star = line.rfind('*');
    if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size())
        return s;
    unsigned sum = 0;
    for (std::size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    unsigned stated = 0;
    s.checksumValid = std::sscanf(line.c_str() + star + 1, "%2X", &stated) == 1 && stated == sum;
    std::string body = line.substr(0, star);
    std::size_t start = 0;
    while (true) {
        std::size_t comma = body.find(',', start);
        s.fields.push_back(body.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return s;
}

// Splits text into sentences at CR LF; `complete` is false when text does not end in CR LF
// or holds a bare CR or LF.
inline std::vector<CheckedSentence> SplitSentences(const std::string& text, bool* complete = nullptr)
{
    std::vector<CheckedSentence> out;
    bool ok = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ok = false;
            break;
        }
        std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos)
            ok = false;
        out.push_back(CheckSentence(line));
        start = end + 2;
    }
    if (complete)
        *complete = ok;
    return out;
}
