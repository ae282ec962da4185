// A composer that draws screen after screen into the frame before (the remote view's way)
// gives the pixels of a fresh composition every time: nothing of the earlier frame or of
// the other size's button pictures shows through.
#include "ScreenComposer.h"
#include "platform/gdi/BitmapCompare.h"
#include "tests/support/DashboardTestSupport.h"
#include "tests/support/SampleFix.h"

#include <gtest/gtest.h>

namespace {

// One frame of the sequence. Clearing fix changes only the readings: the satellites come from sky
// alone, so a step that should show an empty sky has to pass {} as well.
struct Step {
    const char* what;
    DashboardScreen screen;
    int width, height;
    double heading;
    bool fix;
    std::vector<SatelliteInfo> sky;
};

// The order of the steps is part of the test, since each one is drawn over what the step before
// left in the same bitmap. The sizes go small, large, small and then turned, and full content is
// followed by empty, so leftovers of either kind would show.
TEST(ScreenComposerTest, EachFrameIsTheFreshComposition)
{
    TestEnvironment env;
    const std::vector<SatelliteInfo> sky = {{7, 45, 120, 38, 1}, {12, 10, 300, 20, 0}, {30, 80, 10, 44, 1}};
    const Step steps[] = {
        {"first frame", DashboardScreen::Detail, 240, 320, 10, true, sky},
        {"needles moved", DashboardScreen::Detail, 240, 320, 200, true, sky},
        {"fix lost: dashes and the status line", DashboardScreen::Detail, 240, 320, 200, false, {}},
        {"the large set", DashboardScreen::Detail, 480, 640, 90, true, sky},
        {"the small set again", DashboardScreen::Detail, 240, 320, 90, true, sky},
        {"another screen into the same frame", DashboardScreen::Satellite, 240, 320, 90, true, sky},
        {"the sky emptied", DashboardScreen::Satellite, 240, 320, 90, false, {}},
        {"turned", DashboardScreen::Satellite, 320, 240, 90, true, sky},
    };
    ScreenComposer composer;
    CBitmap reused;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Taken anew for each step, so the status line and lost fix of one step do not carry over
        // into the next.
        DashboardReadings readings = SampleFixReadings();
        readings.heading = step.heading;
        if (!step.fix) {
            readings.fixQuality = 0;
            readings.sourceState = SourceState::NoFix;
            readings.status = L"No fix: 0 satellites seen";
        }
        // ASSERT, because after a failed composition the comparison below would only judge an
        // older frame.
        ASSERT_TRUE(composer.Compose(step.screen, step.width, step.height, readings, step.sky,
                                     DisplayUnits::Metric, reused));
        const CBitmap fresh = ComposeScreen(step.width, step.height, step.screen, readings, step.sky,
                                            DisplayUnits::Metric);
        const BitmapDifference difference = CompareBitmaps(fresh, reused);
        EXPECT_TRUE(difference.Matches()) << difference.Describe();
    }
}

TEST(ScreenComposerTest, ASizeThatIsNotPositiveIsRefused)
{
    TestEnvironment env;
    ScreenComposer composer;
    CBitmap frame;
    EXPECT_FALSE(composer.Compose(DashboardScreen::Detail, 0, 320, SampleFixReadings(), {}, DisplayUnits::Metric, frame));
    // The refusal must also leave the caller's bitmap uncreated, not just return false.
    EXPECT_FALSE(frame.IsCreated());
}

} // namespace
