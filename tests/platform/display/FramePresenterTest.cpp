// The frame presenter both window hosts draw through, on plain buffers: whatever the
// placement, turn and scale, the target ends as the screen would look drawn whole, and
// the rectangles returned hold every pixel that changed and, for a small change, little
// else.
#include "platform/display/FramePresenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t BAR = 0x000000;
constexpr std::uint32_t BACKGROUND = 0x636363;
constexpr std::uint32_t UNTOUCHED = 0xDEADBE; // what a new target holds before it is drawn

// A picture with a stride of its own (wider than it is, as the hosts' buffers may be).
struct Picture {
    int w = 0;
    int h = 0;
    int stride = 0;
    std::vector<std::uint32_t> pixels;
    Picture(int width, int height, int extra, std::uint32_t fill)
        : w(width), h(height), stride(width + extra), pixels(static_cast<std::size_t>(stride) * height, fill)
    {
    }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * stride + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
    FrameTarget Target() { return {pixels.data(), w, h, stride}; }
    SurfaceView View(std::span<const RECT> changed = {}) const { return {pixels.data(), w, h, stride, changed}; }
};

// A screen whose every pixel differs from its neighbours, so a wrong turn or offset shows.
Picture Screen(int w, int h)
{
    Picture screen(w, h, 3, 0xFF00FF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            screen.at(x, y) = static_cast<std::uint32_t>(0x100000 + y * 0x40 + x * 0x1001);
    return screen;
}

// How the screen looks drawn whole into a target of w x h: turned, scaled into its place,
// bars around.
Picture Expected(const Picture& screen, int rotation, int w, int h)
{
    const ShownSize shown = RotatedSize(screen.w, screen.h, rotation);
    std::vector<std::uint32_t> turned(static_cast<std::size_t>(shown.w) * shown.h);
    RotatePixels(screen.pixels.data(), screen.w, screen.h, screen.stride, rotation, turned.data());
    Picture out(w, h, 0, BAR);
    const PixelRect at = FitScreen(w, h, shown.w, shown.h);
    PixelScaler scaler;
    scaler.Configure(shown.w, shown.h, at.w, at.h);
    scaler.Scale(turned.data(), shown.w, &out.at(at.x, at.y), out.stride, {0, 0, at.w, at.h});
    return out;
}

// Every pixel that differs between `before` and `after` lies in one of `rects`.
std::string ChangesOutside(const Picture& before, const Picture& after, const std::vector<PixelRect>& rects)
{
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x) {
            if (before.at(x, y) == after.at(x, y))
                continue;
            const bool covered = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
                return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            });
            if (!covered)
                return "a change at " + std::to_string(x) + "," + std::to_string(y) + " is not sent";
        }
    return "";
}

std::string Differences(const Picture& target, const Picture& expected)
{
    for (int y = 0; y < target.h; ++y)
        for (int x = 0; x < target.w; ++x)
            if (target.at(x, y) != expected.at(x, y))
                return "differs at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

long long Area(const std::vector<PixelRect>& rects)
{
    long long area = 0;
    for (const PixelRect& r : rects)
        area += static_cast<long long>(r.w) * r.h;
    return area;
}

struct Placement {
    const char* name;
    int rotation;
    int targetW;
    int targetH;
};

// Screens of 12 x 16: pixel for pixel, between bars, enlarged, reduced, turned each way.
const Placement PLACEMENTS[] = {
    {"one to one", 0, 12, 16},         {"one to one between bars", 0, 20, 16}, {"enlarged twice", 0, 24, 32},
    {"enlarged unevenly", 0, 29, 37},  {"reduced", 0, 7, 9},                   {"turned a quarter", 90, 16, 12},
    {"turned half", 180, 12, 16},      {"turned back enlarged", 270, 32, 24}, {"turned between bars", 90, 40, 20},
    {"turned reduced", 270, 9, 7},
};

class FramePresenterPlacementTest : public ::testing::TestWithParam<Placement> {};

TEST_P(FramePresenterPlacementTest, ShowsEachFrameAsDrawnWholeAndSendsOnlyWhatChanged)
{
    const Placement& p = GetParam();
    Picture screen = Screen(12, 16);
    Picture target(p.targetW, p.targetH, 5, UNTOUCHED);
    FramePresenter presenter;
    presenter.Configure(12, 16, p.rotation, BAR, BACKGROUND);
    const long long whole = static_cast<long long>(p.targetW) * p.targetH;

    // The first frame is drawn whole, bars and all.
    EXPECT_EQ(presenter.Present(screen.View(), target.Target()), (std::vector<PixelRect>{{0, 0, p.targetW, p.targetH}}));
    EXPECT_EQ(Differences(target, Expected(screen, p.rotation, p.targetW, p.targetH)), "");

    // The same frame again: told nothing, nothing to send; told a rectangle, at most that
    // (a turned screen draws what it is told without comparing).
    const RECT listedNothingNew[] = {{2, 3, 6, 5}};
    EXPECT_TRUE(presenter.Present(screen.View(), target.Target()).empty());
    const Picture unchanged = target;
    EXPECT_LT(Area(presenter.Present(screen.View(listedNothingNew), target.Target())), whole);
    EXPECT_EQ(Differences(target, unchanged), "");

    struct Change {
        const char* how;
        RECT block;
        bool listed; // the changed rectangle is given, or found by comparison
    };
    const Change changes[] = {
        {"a listed block", {3, 4, 7, 6}, true},
        {"a lone pixel in a corner, found", {11, 15, 12, 16}, false},
        {"a block at the left edge, found", {0, 7, 2, 10}, false},
        {"a listed row across", {0, 1, 12, 2}, true},
    };
    std::uint32_t colour = 0x0000F0;
    for (const Change& change : changes) {
        for (LONG y = change.block.top; y < change.block.bottom; ++y)
            for (LONG x = change.block.left; x < change.block.right; ++x)
                screen.at(static_cast<int>(x), static_cast<int>(y)) = colour;
        colour += 0x110000;
        const Picture before = target;
        const RECT listed[] = {change.block};
        const auto sent = presenter.Present(change.listed ? screen.View(listed) : screen.View(), target.Target());
        EXPECT_EQ(Differences(target, Expected(screen, p.rotation, p.targetW, p.targetH)), "") << change.how;
        EXPECT_EQ(ChangesOutside(before, target, sent), "") << change.how;
        EXPECT_FALSE(sent.empty()) << change.how;
        EXPECT_LT(Area(sent), whole) << change.how << ": only what changed is sent";
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, FramePresenterPlacementTest, ::testing::ValuesIn(PLACEMENTS),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(FramePresenterTest, TrustsTheListOfChanges)
{
    // A change the list leaves out is not looked for; told nothing, the whole frame is compared.
    for (const Placement& p : {Placement{"direct", 0, 12, 16}, Placement{"scaled", 0, 24, 32},
                               Placement{"turned", 90, 16, 12}}) {
        Picture screen = Screen(12, 16);
        Picture target(p.targetW, p.targetH, 0, UNTOUCHED);
        FramePresenter presenter;
        presenter.Configure(12, 16, p.rotation, BAR, BACKGROUND);
        presenter.Present(screen.View(), target.Target());
        const Picture first = Expected(screen, p.rotation, p.targetW, p.targetH);
        screen.at(1, 1) = 0x00FF00;   // listed
        screen.at(10, 14) = 0x00FF00; // not
        const RECT listed[] = {{1, 1, 2, 2}};
        presenter.Present(screen.View(listed), target.Target());
        const Picture now = Expected(screen, p.rotation, p.targetW, p.targetH);
        // Where the unlisted pixel is shown (each placement a whole multiple): still the first frame's.
        const PixelRect at = presenter.ScreenRect(p.targetW, p.targetH);
        const PixelRect shown = ScreenToShownRect({10, 14, 1, 1}, 12, 16, p.rotation);
        const int k = at.w / RotatedSize(12, 16, p.rotation).w;
        const int cx = at.x + shown.x * k;
        const int cy = at.y + shown.y * k;
        EXPECT_EQ(target.at(cx, cy), first.at(cx, cy)) << p.name;
        EXPECT_NE(target.at(cx, cy), now.at(cx, cy)) << p.name;
        presenter.Present(screen.View(), target.Target());
        EXPECT_EQ(Differences(target, now), "") << p.name;
    }
}

TEST(FramePresenterTest, BeforeTheFirstFrameTheScreenIsTheBackgroundBetweenBars)
{
    Picture target(30, 20, 2, UNTOUCHED);
    FramePresenter presenter;
    presenter.Configure(12, 16, 0, 0x111111, BACKGROUND);
    EXPECT_EQ(presenter.Redraw(target.Target()), (std::vector<PixelRect>{{0, 0, 30, 20}}));
    const PixelRect at = presenter.ScreenRect(30, 20);
    EXPECT_EQ(at, FitScreen(30, 20, 12, 16));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= at.x && x < at.x + at.w && y >= at.y && y < at.y + at.h;
            ASSERT_EQ(target.at(x, y), inside ? BACKGROUND : 0x111111u) << x << "," << y;
        }
    // The first frame still comes whole.
    const Picture screen = Screen(12, 16);
    EXPECT_EQ(presenter.Present(screen.View(), target.Target()).size(), 1u);
    EXPECT_EQ(Differences(target, [&] {
                  Picture e = Expected(screen, 0, 30, 20);
                  for (std::uint32_t& p : e.pixels)
                      p = p == BAR ? 0x111111 : p;
                  return e;
              }()),
              "");
}

// A resized window gets a new target; shown pixel for pixel, the old target was the only
// copy of the last frame, so it is kept before the old target goes.
TEST(FramePresenterTest, ANewTargetShowsTheLastFrameKeptFromTheOldOne)
{
    const Picture screen = Screen(12, 16);
    FramePresenter presenter;
    presenter.Configure(12, 16, 0, BAR, BACKGROUND);
    auto target = std::make_unique<Picture>(12, 16, 1, UNTOUCHED);
    presenter.Present(screen.View(), target->Target());
    for (auto [w, h] : {std::pair{24, 32}, {12, 16}, {40, 16}, {7, 9}, {12, 16}}) {
        presenter.Keep(target->Target());
        target = std::make_unique<Picture>(w, h, 1, UNTOUCHED); // the old one is gone
        EXPECT_EQ(presenter.Redraw(target->Target()), (std::vector<PixelRect>{{0, 0, w, h}}));
        EXPECT_EQ(Differences(*target, Expected(screen, 0, w, h)), "") << w << "x" << h;
        // And the next frame, the same, sends nothing.
        EXPECT_TRUE(presenter.Present(screen.View(), target->Target()).empty()) << w << "x" << h;
    }
}

TEST(FramePresenterTest, WhatForcesAWholeDrawing)
{
    const Picture screen = Screen(12, 16);
    FramePresenter presenter;
    presenter.Configure(12, 16, 90, BAR, BACKGROUND);
    Picture target(32, 24, 0, UNTOUCHED);
    presenter.Present(screen.View(), target.Target());

    // The target's content lost.
    std::fill(target.pixels.begin(), target.pixels.end(), UNTOUCHED);
    presenter.Invalidate();
    EXPECT_EQ(presenter.Present(screen.View(), target.Target()), (std::vector<PixelRect>{{0, 0, 32, 24}}));
    EXPECT_EQ(Differences(target, Expected(screen, 90, 32, 24)), "");

    // A frame of another size: the screen takes it, placed anew.
    const Picture wide = Screen(16, 8);
    EXPECT_EQ(presenter.Present(wide.View(), target.Target()), (std::vector<PixelRect>{{0, 0, 32, 24}}));
    EXPECT_EQ(std::pair(presenter.ScreenWidth(), presenter.ScreenHeight()), std::pair(16, 8));
    EXPECT_EQ(Differences(target, Expected(wide, 90, 32, 24)), "");

    // A target of another size, even without a Redraw.
    Picture larger(48, 36, 0, UNTOUCHED);
    EXPECT_EQ(presenter.Present(wide.View(), larger.Target()), (std::vector<PixelRect>{{0, 0, 48, 36}}));
    EXPECT_EQ(Differences(larger, Expected(wide, 90, 48, 36)), "");
}

TEST(FramePresenterTest, ChangesListedPastTheEdgesAreClipped)
{
    Picture screen = Screen(12, 16);
    for (const Placement& p : {Placement{"direct", 0, 12, 16}, Placement{"scaled", 0, 24, 32},
                               Placement{"turned", 180, 12, 16}}) {
        FramePresenter presenter;
        presenter.Configure(12, 16, p.rotation, BAR, BACKGROUND);
        Picture target(p.targetW, p.targetH, 0, UNTOUCHED);
        presenter.Present(screen.View(), target.Target());
        screen.at(11, 0) = 0xABCDEF;
        screen.at(0, 15) = 0xABCDEF;
        const RECT past[] = {{8, -5, 40, 2}, {-3, 14, 2, 99}, {50, 50, 60, 60}};
        presenter.Present(screen.View(past), target.Target());
        EXPECT_EQ(Differences(target, Expected(screen, p.rotation, p.targetW, p.targetH)), "") << p.name;
    }
}

// A host whose picture holds the screen's place alone (the window system fills the bars):
// the screen fills the picture whatever its size, scaled or turned, and nothing outside it
// is touched, not even to the picture's stride.
TEST(FramePresenterTest, APictureOfTheScreenAloneIsFilledByItWithNoBars)
{
    for (const Placement& p : {Placement{"one to one", 0, 12, 16}, Placement{"enlarged", 0, 24, 32},
                               Placement{"enlarged unevenly", 0, 29, 37}, Placement{"turned", 90, 32, 24}}) {
        Picture screen = Screen(12, 16);
        Picture picture(p.targetW, p.targetH, 3, UNTOUCHED);
        FrameTarget target = picture.Target();
        target.screenOnly = true;
        FramePresenter presenter;
        presenter.Configure(12, 16, p.rotation, BAR, BACKGROUND);
        EXPECT_EQ(presenter.Redraw(target), (std::vector<PixelRect>{{0, 0, p.targetW, p.targetH}})) << p.name;
        for (int y = 0; y < p.targetH; ++y)
            for (int x = 0; x < p.targetW; ++x)
                ASSERT_EQ(picture.at(x, y), BACKGROUND) << p.name << ": before the first frame, at " << x << "," << y;

        // The screen scaled into all of it, as into the same place of a window with bars.
        const auto expected = [&] {
            const ShownSize shown = RotatedSize(12, 16, p.rotation);
            std::vector<std::uint32_t> turned(static_cast<std::size_t>(shown.w) * shown.h);
            RotatePixels(screen.pixels.data(), 12, 16, screen.stride, p.rotation, turned.data());
            Picture out(p.targetW, p.targetH, 3, UNTOUCHED);
            PixelScaler scaler;
            scaler.Configure(shown.w, shown.h, p.targetW, p.targetH);
            scaler.Scale(turned.data(), shown.w, out.pixels.data(), out.stride, {0, 0, p.targetW, p.targetH});
            return out;
        };
        EXPECT_EQ(presenter.Present(screen.View(), target), (std::vector<PixelRect>{{0, 0, p.targetW, p.targetH}}));
        EXPECT_EQ(Differences(picture, expected()), "") << p.name;
        screen.at(5, 6) = 0x0000F0;
        const RECT listed[] = {{5, 6, 6, 7}};
        const Picture before = picture;
        const auto sent = presenter.Present(screen.View(listed), target);
        EXPECT_EQ(Differences(picture, expected()), "") << p.name;
        EXPECT_EQ(ChangesOutside(before, picture, sent), "") << p.name;
        EXPECT_LT(Area(sent), static_cast<long long>(p.targetW) * p.targetH) << p.name;
        for (int y = 0; y < p.targetH; ++y)
            for (int x = p.targetW; x < picture.stride; ++x)
                ASSERT_EQ(picture.at(x, y), UNTOUCHED) << p.name << ": past the picture's width";
    }
}

// The surface painted in the host's own picture (lent to it): nothing is copied or
// compared, what the paint lists is sent as it is, and a resize still keeps the frame.
TEST(FramePresenterTest, ASurfaceThatIsThePictureItselfIsSentAsListed)
{
    Picture picture(12, 16, 0, UNTOUCHED);
    FrameTarget target = picture.Target();
    target.screenOnly = true;
    FramePresenter presenter;
    presenter.Configure(12, 16, 0, BAR, BACKGROUND);
    presenter.Redraw(target);
    const Picture screen = Screen(12, 16);
    picture.pixels = screen.pixels; // the dialog paints in it
    picture.stride = screen.stride;
    picture.pixels.resize(static_cast<std::size_t>(picture.stride) * 16);
    target = picture.Target();
    target.screenOnly = true;
    const SurfaceView lent{picture.pixels.data(), 12, 16, picture.stride, {}};
    EXPECT_EQ(presenter.Present(lent, target), (std::vector<PixelRect>{{0, 0, 12, 16}})) << "the first frame whole";
    EXPECT_EQ(Differences(picture, screen), "") << "left as painted";

    // A paint that changed nothing it listed still has its rectangles sent: they are not
    // compared with anything, there being no other copy.
    const RECT listed[] = {{1, 2, 4, 3}, {8, 10, 12, 16}};
    SurfaceView partial = lent;
    partial.changed = listed;
    EXPECT_EQ(presenter.Present(partial, target), (std::vector<PixelRect>{{1, 2, 3, 1}, {8, 10, 4, 6}}));
    EXPECT_EQ(presenter.Present(lent, target), (std::vector<PixelRect>{{0, 0, 12, 16}})) << "told nothing: all of it";

    // The window resized: the picture, the only copy, is kept for the new one.
    presenter.Keep(target);
    Picture larger(24, 32, 0, UNTOUCHED);
    presenter.Redraw(larger.Target());
    EXPECT_EQ(Differences(larger, Expected(screen, 0, 24, 32)), "");
}

// Scaled but unturned, the presenter lends the frame it keeps as the surface to paint in
// (from before the first frame on, so no other copy is ever made): what the paint lists
// is scaled straight from it. Pixel for pixel or turned it lends nothing, and a block
// lent stays its holder's whatever the presenter does next.
TEST(FramePresenterTest, ScaledItLendsItsFrameToPaintIn)
{
    FramePresenter presenter;
    presenter.Configure(12, 16, 90, BAR, BACKGROUND);
    EXPECT_EQ(presenter.LendFrame(12, 16, 32, 24, nullptr).pixels, nullptr) << "turned";
    presenter.Configure(12, 16, 0, BAR, BACKGROUND);
    EXPECT_EQ(presenter.LendFrame(12, 16, 12, 16, nullptr).pixels, nullptr) << "pixel for pixel";
    EXPECT_EQ(presenter.LendFrame(16, 12, 24, 32, nullptr).pixels, nullptr) << "another size";

    Picture target(24, 32, 2, UNTOUCHED);
    presenter.Redraw(target.Target());
    LentSurface lent = presenter.LendFrame(12, 16, 24, 32, nullptr);
    ASSERT_NE(lent.pixels, nullptr);
    EXPECT_EQ(presenter.LendFrame(12, 16, 24, 32, nullptr).pixels, nullptr) << "one surface at a time";
    EXPECT_EQ(presenter.LendFrame(12, 16, 24, 32, lent.pixels).pixels, lent.pixels) << "its holder asks again";

    Picture screen = Screen(12, 16);
    const auto paint = [&](const Picture& from) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x)
                lent.pixels[static_cast<std::size_t>(y) * 12 + x] = from.at(x, y);
    };
    paint(screen);
    const SurfaceView view{lent.pixels, 12, 16, 12, {}};
    EXPECT_EQ(presenter.Present(view, target.Target()), (std::vector<PixelRect>{{0, 0, 24, 32}}));
    EXPECT_EQ(Differences(target, Expected(screen, 0, 24, 32)), "");

    screen.at(3, 4) = 0x0000F0;
    screen.at(10, 14) = 0x0000F0; // painted, but not listed: trusted unchanged
    paint(screen);
    const RECT listed[] = {{3, 4, 4, 5}};
    SurfaceView partial = view;
    partial.changed = listed;
    const Picture before = target;
    const auto sent = presenter.Present(partial, target.Target());
    EXPECT_EQ(sent, (std::vector<PixelRect>{{6, 8, 2, 2}}));
    EXPECT_EQ(target.at(6, 8), 0x0000F0u);
    EXPECT_EQ(target.at(20, 28), before.at(20, 28));
    EXPECT_FALSE(presenter.Present(view, target.Target()).empty()) << "told nothing: all of it scaled again";
    EXPECT_EQ(Differences(target, Expected(screen, 0, 24, 32)), "");

    // A view of other memory while the block is lent: shown, the holder's pixels left alone.
    Picture changed = Screen(12, 16);
    changed.at(0, 0) = 0x00F000;
    const std::vector<std::uint32_t> held(lent.pixels, lent.pixels + 12 * 16);
    presenter.Present(changed.View(), target.Target());
    EXPECT_EQ(Differences(target, Expected(changed, 0, 24, 32)), "");
    EXPECT_TRUE(std::equal(held.begin(), held.end(), lent.pixels));

    // A resize to pixel for pixel: the presenter lets go of its frame; the block lent stays
    // the holder's to the end.
    Picture direct(12, 16, 0, UNTOUCHED);
    presenter.Redraw(direct.Target());
    EXPECT_EQ(Differences(direct, changed), "");
    EXPECT_EQ(presenter.LendFrame(12, 16, 12, 16, lent.pixels).pixels, nullptr);
    EXPECT_TRUE(std::equal(held.begin(), held.end(), lent.pixels));
}

TEST(FramePresenterTest, NothingUsableIsLeftAlone)
{
    const Picture screen = Screen(12, 16);
    Picture target(12, 16, 0, UNTOUCHED);
    FramePresenter presenter;
    presenter.Configure(12, 16, 0, BAR, BACKGROUND);
    SurfaceView noPixels = screen.View();
    noPixels.pixels = nullptr;
    SurfaceView narrowStride = screen.View();
    narrowStride.stride = screen.w - 1;
    SurfaceView empty = screen.View();
    empty.width = 0;
    for (const SurfaceView& view : {noPixels, narrowStride, empty})
        EXPECT_TRUE(presenter.Present(view, target.Target()).empty());
    FrameTarget badTarget = target.Target();
    badTarget.stride = 5;
    EXPECT_TRUE(presenter.Present(screen.View(), badTarget).empty());
    EXPECT_TRUE(presenter.Redraw(FrameTarget{}).empty());
    EXPECT_TRUE(std::all_of(target.pixels.begin(), target.pixels.end(), [](std::uint32_t p) { return p == UNTOUCHED; }));
}

} // namespace
