// The dialog's own pictures (DashboardArtwork): a picture that only a screen's base is drawn
// from lets its pixels go once the base holds it, and gets them back whenever it is drawn
// again. The screens drawn over it must not tell it from the program's whole pictures,
// through screen switches, new sizes and a screen drawn whole every tick.
#include "ScreenBuffer.h"
#include "tests/support/DashboardTestSupport.h"
#include "ui/ArtworkIds.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

enum class Kind { Detail, Satellite };

struct Tick {
    const char* what;
    Kind kind;
    int width, height;
    int fixQuality;
    int letGo; // pictures without their pixels after the tick
};

class DashboardArtworkTest : public ::testing::Test {
protected:
    // Draws the tick whole from the program's pictures and over the base from the dialog's,
    // each into its own buffer of that size kept from tick to tick, and compares them.
    void Run(const Tick& t)
    {
        SCOPED_TRACE(t.what);
        ScreenBuffer& whole = Buffer(m_whole, t.width, t.height);
        ScreenBuffer& overBase = Buffer(m_overBase, t.width, t.height);
        const bool large = t.width > 500 || t.height > 500;
        DashboardReadings readings;
        readings.heading = 30 + t.fixQuality;
        readings.speedKmh = 50;
        readings.satsUsed = 6;
        readings.satsInView = 9;
        readings.fixQuality = t.fixQuality;
        const std::vector<SatelliteInfo> sky{{4, 40, 100, 30, 1}, {9, 10, 250, 12, 0}};
        FillScreenFrame(whole.dc, whole.window, large);
        if (t.kind == Kind::Detail) {
            RenderDetailView(whole.dc, whole.window, large, readings, DisplayUnits::Metric, ResourceArtwork());
            DrawDetailScreen(overBase.dc, overBase.window, large, readings, DisplayUnits::Metric, m_artwork, m_base);
        } else {
            RenderSatelliteView(whole.dc, whole.window, large, readings, sky, ResourceArtwork());
            DrawSatelliteScreen(overBase.dc, overBase.window, large, readings, sky, m_artwork, m_base);
        }
        long differ = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                differ += whole.At(x, y) != overBase.At(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << "pixels that differ from the screen drawn whole";
        EXPECT_EQ(m_artwork.PicturesLetGo(), t.letGo);
    }

    TestEnvironment m_env; // the fonts the plates are written with
    DashboardArtwork m_artwork;
    ScreenBase m_base;

private:
    using Buffers = std::map<std::pair<int, int>, std::unique_ptr<ScreenBuffer>>;
    static ScreenBuffer& Buffer(Buffers& buffers, int width, int height)
    {
        auto& buffer = buffers[{width, height}];
        if (!buffer)
            buffer = std::make_unique<ScreenBuffer>(width, height);
        return *buffer;
    }
    Buffers m_whole, m_overBase;
};

TEST_F(DashboardArtworkTest, ThePicturesOfAHeldBaseLetTheirPixelsGoAndComeBackWhenDrawn)
{
    const Tick ticks[] = {
        // The background, the sky-plot dial and the signal panel.
        {"the satellite view", Kind::Satellite, 480, 640, 1, 3},
        {"its next tick", Kind::Satellite, 480, 640, 1, 3},
        // The background again, and the detail view's compass, two plates, speedometer,
        // altimeter and value plate; the fix dial is drawn every tick and keeps its pixels.
        {"to the detail view", Kind::Detail, 480, 640, 1, 9},
        {"the lamp goes red", Kind::Detail, 480, 640, 0, 9},
        {"back to the satellite view", Kind::Satellite, 480, 640, 1, 9},
        // Too narrow for the base: drawn whole every tick from the small set and the
        // background, which keep their pixels.
        {"a narrow detail view", Kind::Detail, 120, 320, 1, 8},
        {"and its next tick", Kind::Detail, 120, 320, 0, 8},
        // The satellite view's base is still held: nothing is drawn from its pictures, and the
        // background stays as the narrow view left it.
        {"the satellite view once more", Kind::Satellite, 480, 640, 1, 8},
        {"the small satellite view", Kind::Satellite, 240, 320, 1, 11},
    };
    for (const Tick& t : ticks)
        Run(t);
}

TEST_F(DashboardArtworkTest, APictureWithoutItsPixelsKeepsItsSizeAndAddress)
{
    CBitmap* background = m_artwork.Picture(BACKGROUND_ID);
    ASSERT_NE(background, nullptr);
    const int width = background->Width(), height = background->Height();
    EXPECT_EQ(m_artwork.Picture(-1), nullptr) << "no such picture";
    Run({"the satellite view", Kind::Satellite, 480, 640, 1, 3});
    EXPECT_EQ(m_artwork.Picture(BACKGROUND_ID), background);
    EXPECT_EQ(background->Width(), width);
    EXPECT_EQ(background->Height(), height);
    EXPECT_EQ(background->Surface()->pixels.size(), 0u);
    const CBitmap* const pictures[] = {background};
    m_artwork.Ready(pictures);
    EXPECT_EQ(background->Surface()->pixels.size(), static_cast<std::size_t>(width) * height);
    EXPECT_EQ(m_artwork.PicturesLetGo(), 2);
}

} // namespace
