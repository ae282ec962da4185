#pragma once
// Every real receiver capture, in file-name order, joined into the one stream
// a serial receiver would send: comment lines dropped, each line ending in CR LF.
#include "tests/support/SerialCapture.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Throws, naming the folder, when the captures are not there.
inline std::string AllCapturesAsSerialStream()
{
    if (!std::filesystem::is_directory(KELVANE_NMEA_CAPTURES))
        throw std::runtime_error("NMEA captures not found at " KELVANE_NMEA_CAPTURES
                                 " (configure with -DKELVANE_NMEA_CAPTURES=FOLDER)");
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
