#pragma once
// The folder of real receiver captures. It lives beside the checkout, not in
// it (the build looks for ../shared/nmea from the source tree, or takes
// -DKELVANE_NMEA_CAPTURES=FOLDER), so a clone on its own has none: the tests
// that read captures then skip, naming the folder, and the rest still run.
// Where the folder is there, a capture missing from it is a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::filesystem::path CapturesFolder()
{
    return KELVANE_NMEA_CAPTURES;
}

// One capture file of the folder, as a path string.
inline std::string CapturePath(const std::string& file)
{
    return (CapturesFolder() / file).string();
}

inline bool CapturesPresent()
{
    std::error_code error;
    return std::filesystem::is_directory(CapturesFolder(), error);
}

// First statement of a test (or of its fixture's SetUp) that reads captures.
#define SKIP_WITHOUT_CAPTURES()                                                                              \
    do {                                                                                                     \
        if (!CapturesPresent())                                                                              \
            GTEST_SKIP() << "NMEA captures not found at " << CapturesFolder().string()                       \
                         << " (configure with -DKELVANE_NMEA_CAPTURES=FOLDER to run this test)";             \
    } while (false)
