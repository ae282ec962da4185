// Whole screens against reviewed reference images in tests/ui/reference/.
//
// After a reviewed change to a screen, regenerate the references with
//     KELVANE_UPDATE_REFERENCES=1 ctest --test-dir build -R ReferenceImages
// and look at the new PNGs before committing them. A failing comparison writes the actual
// frame and a difference image (differing pixels red) under the build directory and names
// the first differing pixel.
#include "ScreenComposer.h"
#include "platform/gdi/BitmapCompare.h"
#include "platform/gdi/PngFile.h"

#include "tests/support/DashboardTestSupport.h"
#include "tests/support/SampleFix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

// Text edges and antialiased artwork may move by a step or two between font builds.
constexpr int CHANNEL_TOLERANCE = 4;

const std::filesystem::path REFERENCE_DIR = std::filesystem::path(KELVANE_SOURCE_DIR) / "tests/ui/reference";
const std::filesystem::path FAILURE_DIR = std::filesystem::path(KELVANE_BINARY_DIR) / "tests/ui/reference-failures";

std::vector<SatelliteInfo> SatellitesWithFix()
{
    return {{3, 45, 310, 41, 1},  {6, 71, 80, 45, 1},   {9, 12, 200, 22, 0}, {12, 33, 145, 38, 1},
            {14, 5, 20, 0, 0},    {17, 60, 250, 44, 1}, {19, 24, 95, 36, 1}, {22, 8, 330, 17, 0},
            {24, 52, 170, 40, 1}, {28, 80, 10, 47, 1},  {32, 15, 280, 30, 0}};
}

// Satellites in view but no fix: nothing used.
std::vector<SatelliteInfo> SatellitesWithoutFix()
{
    return {{5, 30, 60, 18, 0}, {11, 62, 130, 25, 0}, {20, 10, 240, 9, 0}, {31, 44, 320, 0, 0}};
}

// What the source is doing, each with its status line.
enum class Source { Fix, NoSource, NoData, NoFix, None };

DashboardReadings ReadingsOf(Source source)
{
    DashboardReadings r;
    switch (source) {
    case Source::Fix: return SampleFixReadings();
    case Source::NoSource:
        r.sourceState = SourceState::NoSource;
        r.status = L"No gpsd at localhost:2947";
        break;
    case Source::NoData:
        r.sourceState = SourceState::NoData;
        r.status = L"No data from the receiver for 12 s";
        break;
    case Source::NoFix:
        // The last fix's values are still in the readings: the screens must not show them.
        r = SampleFixReadings();
        r.fixQuality = 0;
        r.satsUsed = 0;
        r.satsInView = 4;
        r.sourceState = SourceState::NoFix;
        r.status = L"No fix: 4 satellites seen";
        break;
    case Source::None: break;
    }
    return r;
}

std::vector<SatelliteInfo> SkyOf(Source source)
{
    switch (source) {
    case Source::Fix: return SatellitesWithFix();
    case Source::NoFix: return SatellitesWithoutFix();
    default: return {}; // the sky goes with the data
    }
}

// Today's receiver behind gpsd: 23 in view of six systems, 10 used, numbered as gpsd numbers
// them (GLONASS 65 to 96, Galileo 301 to 336, BeiDou 401 to 437, QZSS 193 to 202, SBAS 120
// to 158, each with its number within its system). Some sit close enough that their labels
// must move, and 28 and R12 overlap.
std::vector<SatelliteInfo> MultiConstellationSky()
{
    using G = GnssSystem;
    return {
        {1, 53, 280, 36, 1, G::GPS, 1},        {3, 29, 301, 24, 0, G::GPS, 3},
        {4, 55, 223, 37, 1, G::GPS, 4},        {8, 38, 166, 16, 0, G::GPS, 8},
        {11, 12, 40, 20, 0, G::GPS, 11},       {14, 70, 100, 40, 1, G::GPS, 14},
        {17, 20, 250, 28, 0, G::GPS, 17},      {22, 8, 330, 0, 0, G::GPS, 22},
        {28, 45, 60, 33, 1, G::GPS, 28},       {66, 37, 78, 27, 0, G::GLONASS, 2},
        {67, 62, 349, 26, 1, G::GLONASS, 3},   {68, 20, 296, 25, 0, G::GLONASS, 4},
        {76, 43, 57, 25, 1, G::GLONASS, 12},   {82, 25, 245, 26, 0, G::GLONASS, 18},
        {305, 40, 120, 30, 1, G::Galileo, 5},  {311, 15, 200, 22, 0, G::Galileo, 11},
        {324, 65, 300, 35, 1, G::Galileo, 24}, {405, 50, 30, 31, 1, G::BeiDou, 5},
        {420, 10, 150, 0, 0, G::BeiDou, 20},   {133, 30, 200, 38, 0, G::SBAS, 133},
        {138, 35, 225, 36, 0, G::SBAS, 138},   {194, 75, 160, 42, 1, G::QZSS, 2},
        {195, 18, 110, 19, 0, G::QZSS, 3},
    };
}

struct ReferenceCase {
    const char* name;
    Screen screen;
    int width;
    int height;
    Source source;
    std::vector<SatelliteInfo> (*sky)() = nullptr; // otherwise the source's own sky
};

void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<ReferenceCase>& info)
{
    return info.param.name;
}

void WriteDifference(const CBitmap& expected, const CBitmap& actual, const std::string& path)
{
    CBitmap diff;
    diff.CreateBitmap(actual.Width(), actual.Height(), 1, 32, nullptr);
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x) {
            const COLORREF a = actual.GetPixel(x, y);
            const COLORREF e = expected.GetPixel(x, y);
            bool differs = e == CLR_INVALID;
            for (int shift = 0; shift < 24 && !differs; shift += 8)
                differs = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((e >> shift) & 0xFF)) >
                          CHANNEL_TOLERANCE;
            const int grey = (GetRValue(a) + GetGValue(a) + GetBValue(a)) / 12;
            diff.Bits()[y * actual.Width() + x] = differs ? 0xFF0000u : PixelFromColor(RGB(grey, grey, grey));
        }
    WritePng(diff, path);
}

class ReferenceImages : public ::testing::TestWithParam<ReferenceCase> {
protected:
    TestEnvironment env; // with the process-wide settings, the program's pictures
};

TEST_P(ReferenceImages, ScreenMatchesItsReference)
{
    const ReferenceCase& c = GetParam();
    const CBitmap actual = ComposeScreen(c.width, c.height, c.screen, ReadingsOf(c.source),
                                         c.sky != nullptr ? c.sky() : SkyOf(c.source), true);

    const std::filesystem::path reference = REFERENCE_DIR / (std::string(c.name) + ".png");
    const char* update = std::getenv("KELVANE_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(REFERENCE_DIR);
        std::string error;
        ASSERT_TRUE(WritePng(actual, reference.string(), &error)) << error;
        GTEST_SKIP() << "wrote " << reference;
    }

    CBitmap expected;
    std::string error;
    ASSERT_TRUE(ReadPng(reference.string(), expected, &error))
        << error << "\nno reference " << reference << "; generate it with KELVANE_UPDATE_REFERENCES=1";

    const BitmapDifference difference = CompareBitmaps(expected, actual, CHANNEL_TOLERANCE);
    if (!difference.Matches()) {
        std::filesystem::create_directories(FAILURE_DIR);
        const std::string base = (FAILURE_DIR / c.name).string();
        WritePng(actual, base + ".actual.png");
        if (difference.sameSize)
            WriteDifference(expected, actual, base + ".diff.png");
        FAIL() << c.name << ": " << difference.Describe() << "\nactual frame and difference in " << FAILURE_DIR;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ReferenceImages,
    ::testing::Values(ReferenceCase{"satellite_240x320_fix", Screen::Satellite, 240, 320, Source::Fix},
                      ReferenceCase{"satellite_240x320_nofix", Screen::Satellite, 240, 320, Source::NoFix},
                      ReferenceCase{"satellite_240x320_nodata", Screen::Satellite, 240, 320, Source::NoData},
                      ReferenceCase{"satellite_240x320_nosource", Screen::Satellite, 240, 320, Source::NoSource},
                      ReferenceCase{"satellite_480x640_fix", Screen::Satellite, 480, 640, Source::Fix},
                      ReferenceCase{"satellite_480x640_nofix", Screen::Satellite, 480, 640, Source::NoFix},
                      ReferenceCase{"satellite_480x640_nodata", Screen::Satellite, 480, 640, Source::NoData},
                      ReferenceCase{"satellite_480x640_nosource", Screen::Satellite, 480, 640, Source::NoSource},
                      ReferenceCase{"satellite_240x320_multignss", Screen::Satellite, 240, 320, Source::Fix,
                                    MultiConstellationSky},
                      ReferenceCase{"satellite_480x640_multignss", Screen::Satellite, 480, 640, Source::Fix,
                                    MultiConstellationSky},
                      ReferenceCase{"detail_240x320_fix", Screen::Detail, 240, 320, Source::Fix},
                      ReferenceCase{"detail_240x320_nofix", Screen::Detail, 240, 320, Source::NoFix},
                      ReferenceCase{"detail_240x320_nodata", Screen::Detail, 240, 320, Source::NoData},
                      ReferenceCase{"detail_240x320_nosource", Screen::Detail, 240, 320, Source::NoSource},
                      ReferenceCase{"detail_480x640_fix", Screen::Detail, 480, 640, Source::Fix},
                      ReferenceCase{"detail_480x640_nofix", Screen::Detail, 480, 640, Source::NoFix},
                      ReferenceCase{"detail_480x640_nodata", Screen::Detail, 480, 640, Source::NoData},
                      ReferenceCase{"detail_480x640_nosource", Screen::Detail, 480, 640, Source::NoSource},
                      ReferenceCase{"home_240x320", Screen::Home, 240, 320, Source::None},
                      ReferenceCase{"home_480x640", Screen::Home, 480, 640, Source::None}),
    CaseName);

} // namespace
