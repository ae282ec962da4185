#pragma once
// Every real receiver capture, in file-name order, joined into the one stream
// a serial receiver would send: comment lines dropped, each line ending in CR LF.
#include "tests/support/SerialCapture.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::string AllCapturesAsSerialStream()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(KELVANE_NMEA_CAPTURES)) {
        if (entry.path().extension() == ".log")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string stream;
    for (const auto& file : files)
        stream += CaptureAsSerialStream(file.string());
    return stream;
}
