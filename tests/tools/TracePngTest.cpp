// kelvane-trace --png: options, and a capture's tick drawn as the chosen screen.
#include "platform/gdi/BitmapCompare.h"
#include "platform/gdi/PngFile.h"
#include "tests/support/Captures.h"
#include "tests/support/SerialCapture.h"
#include "tests/support/TemporaryDirectory.h"
#include "tools/trace/TraceOptions.h"
#include "tools/trace/TraceSources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fills the caller's options and message, with the program name put in front as argv[0]. The
// pointers lead into args, this function's own copy, which outlives the call to the parser.
bool Parse(std::vector<std::string> args, TraceOptions* options, std::string* error)
{
    args.insert(args.begin(), "kelvane-trace");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return ParseTraceOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(TracePngOptions, ScreenAndSize)
{
    // The first row has no --size and so expects 480x640. The last one gives --screen before
    // --png, the other way round from the rest, and must read the same.
    const struct {
        std::vector<std::string> args;
        const char* screen;
        int width, height;
    } good[] = {
        {{"--nmea", "f", "--png", "out.png", "--screen", "detail"}, "detail", 480, 640},
        {{"--nmea", "f", "--png", "out.png", "--screen", "home", "--size", "240x320"}, "home", 240, 320},
        {{"--gpsd", "h:1", "--ticks", "1", "--screen", "satellite", "--png", "o", "--size", "640x480"}, "satellite", 640,
         480},
    };
    for (const auto& c : good) {
        TraceOptions options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
        EXPECT_EQ(options.pngScreen, c.screen);
        EXPECT_EQ(options.pngWidth, c.width);
        EXPECT_EQ(options.pngHeight, c.height);
    }
}

TEST(TracePngOptions, RefusesWhatCannotBeDrawn)
{
    // The sides may run from 1 to 4096, so 5000x320 is refused for its width alone.
    const std::vector<std::vector<std::string>> bad = {
        {"--nmea", "f", "--png", "out.png"},                                    // no screen
        {"--nmea", "f", "--screen", "detail"},                                  // no file
        {"--nmea", "f", "--png", "o", "--screen", "map"},                       // unknown screen
        {"--nmea", "f", "--size", "240x320"},                                   // size without a picture
        {"--nmea", "f", "--png", "o", "--screen", "home", "--size", "240"},     // not WxH
        {"--nmea", "f", "--png", "o", "--screen", "home", "--size", "0x320"},   // empty
        {"--nmea", "f", "--png", "o", "--screen", "home", "--size", "240x-3"},
        {"--nmea", "f", "--png", "o", "--screen", "home", "--size", "5000x320"}, // too large
        {"--nmea", "f", "--png"},
    };
    for (const auto& args : bad) {
        TraceOptions options;
        std::string error;
        std::string joined;
        for (const std::string& a : args)
            joined += a + " ";
        EXPECT_FALSE(Parse(args, &options, &error)) << joined;
        EXPECT_FALSE(error.empty()) << joined;
    }
}

// Runs the trace inside the test process, from a command line to a PNG file. SetUp writes the
// capture that Run reads; googletest builds a new fixture object for each test, so the members are
// not shared between tests.
class TracePngRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_CAPTURES();
        capture = (dir.Path() / "capture.nmea").string();
        // The unnamed stream is closed at the end of this statement, so the bytes are written out
        // before Run opens the file. Binary mode leaves the line ends as they are.
        std::ofstream(capture, std::ios::binary) << CaptureAsSerialStream(CapturePath("navika-100-fix.log"));
    }

    // Returns the status of RunTrace, 0 for success. An empty size leaves --size out, so the
    // default applies. The parse is checked with EXPECT because ASSERT needs a function returning
    // void.
    int Run(const std::string& screen, const std::string& png, const std::string& size)
    {
        TraceOptions options;
        std::string error;
        std::vector<std::string> args = {"--nmea", capture, "--device-root", (dir.Path() / "root").string(),
                                         "--png",  png,     "--screen",      screen};
        if (!size.empty()) {
            args.push_back("--size");
            args.push_back(size);
        }
        EXPECT_TRUE(Parse(args, &options, &error)) << error;
        return RunTrace(options);
    }

    TemporaryDirectory dir{"kelvane-trace-png"};
    std::string capture;
};

TEST_F(TracePngRun, WritesTheChosenScreenAtTheChosenSize)
{
    const std::string detail = (dir.Path() / "detail.png").string();
    const std::string satellite = (dir.Path() / "satellite.png").string();
    ASSERT_EQ(Run("detail", detail, "240x320"), 0);
    ASSERT_EQ(Run("satellite", satellite, ""), 0);

    CBitmap detailImage, satelliteImage;
    std::string error;
    ASSERT_TRUE(ReadPng(detail, detailImage, &error)) << error;
    ASSERT_TRUE(ReadPng(satellite, satelliteImage, &error)) << error;
    EXPECT_EQ(detailImage.Width(), 240);
    EXPECT_EQ(detailImage.Height(), 320);
    EXPECT_EQ(satelliteImage.Width(), 480); // the default device's screen
    EXPECT_EQ(satelliteImage.Height(), 640);
    // The bar below the page, in each set's height.
    EXPECT_NE(detailImage.GetPixel(0, 271), RGB(132, 132, 132));
    // Row 272 of 320 is the first of the bar, and row 544 of 640 is the same place at twice the
    // height. The row above each must differ, which fixes the edge to the pixel.
    EXPECT_EQ(detailImage.GetPixel(0, 272), RGB(132, 132, 132));
    EXPECT_NE(satelliteImage.GetPixel(0, 543), RGB(132, 132, 132));
    EXPECT_EQ(satelliteImage.GetPixel(0, 544), RGB(132, 132, 132));

    // The same tick drawn as the other screen at the same size is another picture.
    const std::string small = (dir.Path() / "satellite-small.png").string();
    // Drawn again because the first satellite picture is 480x640, and only pictures of one size
    // show a difference that is due to the screen.
    ASSERT_EQ(Run("satellite", small, "240x320"), 0);
    CBitmap smallImage;
    ASSERT_TRUE(ReadPng(small, smallImage, &error)) << error;
    // More than 1000 of the 240 * 320 = 76800 pixels, so a few stray ones are not enough.
    EXPECT_GT(CompareBitmaps(detailImage, smallImage).differingPixels, 1000);
}

TEST_F(TracePngRun, UnwritableFileFailsTheRun)
{
    // Nothing here creates this folder, so the PNG has nowhere to go, and the run has to report
    // that in its status.
    EXPECT_NE(Run("home", (dir.Path() / "missing-folder" / "home.png").string(), ""), 0);
}

} // namespace
