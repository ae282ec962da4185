// The SDL host on SDL's offscreen video driver: frames read back from
// the window framebuffer, input injected with SDL_PushEvent.
#include "platform/sdl/SdlHost.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Colours are 0x00RRGGBB. This one must equal the host's own background, because tests also expect
// it where no frame has been painted: beside the screen in a desktop window and before the first
// frame.
constexpr std::uint32_t BACKGROUND = 0x636363;
constexpr std::uint32_t BAR = 0x848484;

class SdlHostTest : public ::testing::Test {
protected:
    // SDL reads the variable when its video part starts, so it has to be set before a test opens
    // the host.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    // Opens the fixture's host and builds the frame to match. A failed Open ends only this helper,
    // with a fatal failure recorded and m_w and m_h still 0.
    void OpenHost(int w, int h, double scale, bool fullScreen = false)
    {
        WindowOptions options;
        options.screenWidth = w;
        options.screenHeight = h;
        options.scale = scale;
        options.fullScreen = fullScreen;
        std::string error;
        ASSERT_TRUE(m_host.Open(options, &error)) << error;
        m_w = w;
        m_h = h;
        // A frame with a distinct top-left pixel, the background, and the bar at the bottom.
        m_frame.assign(static_cast<std::size_t>(w) * 2 * h * 2, 0x00FF00FF); // buffer wider than the screen
        // Fills only the left half of each row; the right half keeps the magenta fill, so a host
        // that took the width for the stride would show it. At 240x320 a row is 480 entries long,
        // pixel (0, 1) is entry 480, and the bar begins at row 300.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m_frame[static_cast<std::size_t>(y) * w * 2 + x] = y >= h - 20 ? BAR : BACKGROUND;
        // One odd pixel in the corner shows at once whether a picture is shifted, blurred or
        // turned.
        m_frame[0] = 0xF7941E;
    }

    // Coordinates are those of the window, not of the screen: in a window at scale 2 a press at
    // 101 lies on screen pixel 50.
    void PushMouse(Uint32 type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(m_host.Window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
        // negative number on an error.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Sends the key going down and no release. A repeat other than 0 marks the event as coming
    // from a key held down.
    void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(m_host.Window());
        event.key.state = SDL_PRESSED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The next input event within a bounded wait.
    std::optional<HostEvent> NextEvent(std::chrono::milliseconds limit = std::chrono::milliseconds(2000))
    {
        // The long default turns an event that never arrives into a failed check instead of a
        // hang. Tests that expect nothing pass a short limit, since they have to wait it out in
        // full.
        HostEvent event;
        if (m_host.WaitEvent(&event, limit))
            return event;
        return std::nullopt;
    }

    // The last number is the stride in pixels, twice the width. No changed rectangles are given,
    // so the host has to take the whole frame.
    void PresentFrame() { m_host.Present({m_frame.data(), m_w, m_h, m_w * 2}); }

    SdlHost m_host;
    // Twice the screen in both directions; whatever lies outside the top left quarter keeps the
    // fill colour and must never be shown.
    std::vector<std::uint32_t> m_frame;
    int m_w = 0;
    int m_h = 0;
};

TEST_F(SdlHostTest, PresentsTheScreenBlockOfTheBufferAtOneToOne)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 320);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The two buffers have different strides: the frame advances by twice the screen's
            // width per row, while the pixels read back are packed at the window's width. The mask
            // on the next line drops the unused top byte.
            std::uint32_t expected = m_frame[static_cast<std::size_t>(y) * m_w * 2 + x];
            ASSERT_EQ(pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF, expected) << "at " << x << "," << y;
        }
}

TEST_F(SdlHostTest, WholeScaleShowsSharpPixels)
{
    OpenHost(240, 320, 2.0);
    PresentFrame();
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 640);
    // At scale 2 the corner pixel covers window pixels 0 and 1 in both directions. (1, 1) must
    // still have its pure colour and (2, 0) and (0, 2) that of the neighbours, which any smoothing
    // would mix.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 0}, {0, 2}})
        EXPECT_EQ(pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF, x < 2 && y < 2 ? 0xF7941Eu : BACKGROUND)
            << x << "," << y;
    EXPECT_EQ(pixels[static_cast<std::size_t>(639) * w + 479] & 0xFFFFFF, BAR);
}

// Scaled, the host lends the frame it scales from as the surface to paint in, and shows
// what is painted there; one to one it lends nothing (the framebuffer is SDL's own).
TEST_F(SdlHostTest, ScaledItLendsTheFrameItScalesFromAndShowsWhatIsPaintedThere)
{
    {
        // A second host in a scope of its own, gone before the fixture's host is opened at the
        // other scale.
        SdlHost direct;
        WindowOptions options;
        options.screenWidth = 240;
        options.screenHeight = 320;
        options.scale = 1.0;
        std::string error;
        ASSERT_TRUE(direct.Open(options, &error)) << error;
        EXPECT_EQ(direct.LendSurface(240, 320, nullptr).pixels, nullptr);
    }
    OpenHost(240, 320, 2.0);
    // Nothing was lent before, hence the null pointer; the second call below hands in the buffer
    // from this one.
    const LentSurface lent = m_host.LendSurface(240, 320, nullptr);
    ASSERT_NE(lent.pixels, nullptr);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            lent.pixels[static_cast<std::size_t>(y) * m_w + x] = m_frame[static_cast<std::size_t>(y) * m_w * 2 + x];
    m_host.Present({lent.pixels, m_w, m_h, m_w});
    // Right and bottom are exclusive, so this is the single pixel (239, 0).
    const RECT painted[] = {{239, 0, 240, 1}};
    lent.pixels[239] = 0x0000FF;
    // Asking again with the pixels already lent must return the same buffer. The single-pixel
    // update depends on that: everything outside the rectangle is expected to be there from the
    // frame before.
    ASSERT_EQ(m_host.LendSurface(240, 320, lent.pixels).pixels, lent.pixels);
    m_host.Present({lent.pixels, m_w, m_h, m_w, painted});
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    ASSERT_EQ(std::pair(w, h), std::pair(480, 640));
    EXPECT_EQ(pixels[1 * w + 1] & 0xFFFFFF, 0xF7941Eu);
    // Screen pixel (239, 0) covers window columns 478 and 479 and rows 0 and 1, so (479, 1) is its
    // far corner.
    EXPECT_EQ(pixels[1 * w + 479] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[static_cast<std::size_t>(320) * w + 240] & 0xFFFFFF, BACKGROUND);
    EXPECT_EQ(pixels[static_cast<std::size_t>(639) * w + 479] & 0xFFFFFF, BAR);
}

TEST_F(SdlHostTest, KioskCoversTheDisplayAndLetterboxesTheScreen)
{
    OpenHost(240, 320, 1.0, true);
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_host.Window(), &w, &h);
    // The requested scale of 1.0 does not count here: the window takes the size of the display.
    EXPECT_EQ(w, bounds.w);
    EXPECT_EQ(h, bounds.h);
    EXPECT_TRUE(SDL_GetWindowFlags(m_host.Window()) & SDL_WINDOW_BORDERLESS);

    PresentFrame();
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    PixelRect view = m_host.ScreenRect();
    ASSERT_EQ(view, FitScreen(w, h, 240, 320));
    // Everything below needs a bar to look at and to press in, so a display of exactly the
    // screen's shape is reported here instead of giving puzzling failures later.
    ASSERT_TRUE(view.x > 0 || view.y > 0) << "the display is not of the screen's proportions";
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(view.x + view.w / 2, view.y + view.h / 2), BACKGROUND);
    EXPECT_EQ(at(view.x + view.w / 2, view.y + view.h - 2), BAR);
    // The bars lie left and right on a display wider in proportion than the screen, otherwise
    // above and below, so both the probe and the presses follow the view.
    if (view.x > 0)
        EXPECT_EQ(at(view.x / 2, h / 2), 0u) << "the bars are black";
    else
        EXPECT_EQ(at(w / 2, view.y / 2), 0u) << "the bars are black";

    // A press in a bar hits nothing; a release there lets go without a hit.
    if (view.x > 0) {
        PushMouse(SDL_MOUSEBUTTONDOWN, view.x / 2, h / 2);
        PushMouse(SDL_MOUSEBUTTONUP, view.x / 2, h / 2);
    } else {
        PushMouse(SDL_MOUSEBUTTONDOWN, w / 2, view.y / 2);
        PushMouse(SDL_MOUSEBUTTONUP, w / 2, view.y / 2);
    }
    PushMouse(SDL_MOUSEBUTTONDOWN, view.x + view.w - 1, view.y + view.h - 1);
    // Three events were pushed, yet the first to arrive is the release: the press in the bar
    // produced nothing. The release is still passed on, at -1, -1, so that a control held down can
    // let go.
    auto up = NextEvent();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, HostEvent::Kind::PointerUp);
    EXPECT_EQ(up->x, -1);
    EXPECT_EQ(up->y, -1);
    auto down = NextEvent();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, HostEvent::Kind::PointerDown);
    // The last window pixel inside the view belongs to the last screen pixel, (239, 319), so the
    // mapping must not round up to 240 or 320.
    EXPECT_EQ(down->x, 239);
    EXPECT_EQ(down->y, 319);
}

TEST_F(SdlHostTest, MousePressesAndReleasesArriveInScreenPixels)
{
    OpenHost(240, 320, 2.0);
    // Window positions are divided by the scale and rounded down: (101, 601) becomes (50, 300),
    // and (103, 603) becomes (51, 301).
    PushMouse(SDL_MOUSEBUTTONDOWN, 101, 601);
    PushMouse(SDL_MOUSEBUTTONUP, 103, 603);
    // The window is 480 wide, so 500 is beyond it, as when the button is let go after dragging
    // out.
    PushMouse(SDL_MOUSEBUTTONUP, 500, 10); // released outside the window
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.windowID = SDL_GetWindowID(m_host.Window());
    right.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&right);
    // Queued behind the right button as a marker. If that press gave an event, it would arrive
    // ahead of this key.
    PushKey(SDLK_ESCAPE);

    auto down = NextEvent();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, HostEvent::Kind::PointerDown);
    EXPECT_EQ(std::pair(down->x, down->y), std::pair(50, 300));
    auto up = NextEvent();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, HostEvent::Kind::PointerUp);
    EXPECT_EQ(std::pair(up->x, up->y), std::pair(51, 301));
    auto outside = NextEvent();
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->kind, HostEvent::Kind::PointerUp);
    EXPECT_EQ(std::pair(outside->x, outside->y), std::pair(-1, -1)) << "released where no control is";
    auto next = NextEvent();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind, HostEvent::Kind::Key) << "the right button is no tap";
}

TEST_F(SdlHostTest, KeysBecomeTheDialogsKeys)
{
    OpenHost(240, 320, 1.0);
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        // An empty optional means that the key must give no event at all.
        std::optional<HostKey> expected;
    };
    // Repeats count only for Tab, which moves on while held; Enter and Space would act again on
    // each one. Tab with Shift gives nothing.
    const Case cases[] = {
        {SDLK_RETURN, KMOD_NONE, 0, HostKey::Enter},   {SDLK_KP_ENTER, KMOD_NONE, 0, HostKey::Enter},
        {SDLK_RETURN, KMOD_NONE, 1, std::nullopt},     // held Enter must not fire twice
        {SDLK_ESCAPE, KMOD_NONE, 0, HostKey::Escape},  {SDLK_AC_BACK, KMOD_NONE, 0, HostKey::Escape},
        {SDLK_TAB, KMOD_NONE, 0, HostKey::Tab},        {SDLK_TAB, KMOD_LSHIFT, 0, std::nullopt},
        {SDLK_TAB, KMOD_NONE, 1, HostKey::Tab},        {SDLK_SPACE, KMOD_NONE, 0, HostKey::Space},
        {SDLK_SPACE, KMOD_NONE, 1, std::nullopt},      {SDLK_a, KMOD_NONE, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        PushKey(c.key, c.mod, c.repeat);
        // One key is pushed and waited for at a time, so an event cannot be credited to the wrong
        // case. The short wait for ignored keys keeps the test quick.
        auto event = NextEvent(std::chrono::milliseconds(c.expected ? 2000 : 50));
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        if (!c.expected) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, HostEvent::Kind::Key);
        EXPECT_EQ(event->key, *c.expected);
    }
}

TEST_F(SdlHostTest, ClosingTheWindowIsCancel)
{
    OpenHost(240, 320, 1.0);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(m_host.Window());
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The window's close request and SDL's quit each give a Close of their own; neither is
    // swallowed by the other.
    for (int i = 0; i < 2; ++i) {
        auto event = NextEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, HostEvent::Kind::Close);
    }
}

TEST_F(SdlHostTest, TimedWaitEndsWhenTheTimeoutPassesAndNotBefore)
{
    using namespace std::chrono;
    OpenHost(240, 320, 1.0);
    HostEvent event;
    // A steady clock, because a change of the system time during the wait must not affect the
    // measurement.
    auto start = steady_clock::now();
    EXPECT_FALSE(m_host.WaitEvent(&event, milliseconds(80)));
    auto waited = steady_clock::now() - start;
    // 75 of the 80 milliseconds asked for, and further down 240 of 250, leave some room for the
    // granularity of the timers.
    EXPECT_GE(waited, milliseconds(75)) << "an early return would spin the modal loop";
    EXPECT_LT(waited, seconds(2)) << "the wake-up never came";

    EXPECT_FALSE(m_host.WaitEvent(&event, milliseconds(0))) << "a zero timeout only looks";

    // Input ends a timed wait at once; that wait's wake-up must not cut a later wait short.
    PushKey(SDLK_RETURN);
    // The key is already queued, so this wait returns long before its 40 milliseconds are over and
    // leaves its timeout unspent.
    ASSERT_TRUE(m_host.WaitEvent(&event, milliseconds(40)));
    EXPECT_EQ(event.kind, HostEvent::Kind::Key);
    // Sleeps past the 40 milliseconds of that wait. If its wake-up were still pending it would be
    // in the queue by now, and the next wait would end at once instead of after 250.
    std::this_thread::sleep_for(milliseconds(80));
    start = steady_clock::now();
    EXPECT_FALSE(m_host.WaitEvent(&event, milliseconds(250)));
    EXPECT_GE(steady_clock::now() - start, milliseconds(240));

    // Without a timeout the wait lasts until input comes.
    std::thread typist([this] {
        std::this_thread::sleep_for(milliseconds(50));
        PushKey(SDLK_SPACE);
    });
    bool got = m_host.WaitEvent(&event, std::nullopt);
    // Joined before the result is checked: a failing ASSERT returns from the test, and destroying
    // a thread that is still joinable ends the whole program.
    typist.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(event.key, HostKey::Space);
}

TEST_F(SdlHostTest, ExposureIsTheHostsOwnBusiness)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(m_host.Window());
    SDL_PushEvent(&exposed);
    // The host handles the exposure inside the wait, so the wait is needed for the event to be
    // processed, and the caller gets nothing to act on.
    EXPECT_FALSE(NextEvent(std::chrono::milliseconds(50)));
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xF7941Eu) << "the last frame is still shown";
}

TEST_F(SdlHostTest, ASurfaceOfAnotherSizeIsShownWhole)
{
    OpenHost(240, 320, 1.0);
    // A landscape surface of 320x240, handed to a window opened for a portrait screen of 240x320.
    std::vector<std::uint32_t> wide(320 * 240, BAR);
    m_host.Present({wide.data(), 320, 240, 320});
    PixelRect view = m_host.ScreenRect();
    // The view follows the surface presented, not the size given to Open. The factor is 240 / 320
    // = 0.75, so the picture is 240x180, with 70 rows above and below it.
    EXPECT_EQ(view, FitScreen(240, 320, 320, 240));
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    EXPECT_EQ(pixels[static_cast<std::size_t>(h / 2) * w + w / 2] & 0xFFFFFF, BAR);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, BACKGROUND) << "bars above and below, in the background of a desktop window";
}

TEST_F(SdlHostTest, BeforeTheFirstFrameTheScreenShowsTheBackgroundInBlackBars)
{
    // No frame is presented in this test; the pixels read are what the host draws by itself.
    OpenHost(240, 320, 1.0, true);
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    const PixelRect view = m_host.ScreenRect();
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(view.x + view.w / 2, view.y + view.h / 2), BACKGROUND);
    // The corner lies in a bar unless the display has exactly the screen's proportions, and then
    // it is part of the screen.
    EXPECT_EQ(at(0, 0), view.x > 0 || view.y > 0 ? 0u : BACKGROUND);
}

TEST_F(SdlHostTest, LaterFramesShowTheirChangesAndKeepTheRest)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    // A block, a lone pixel at the far corner, then the block put back.
    for (int round = 0; round < 3; ++round) {
        // Round 0 presents the same picture again, round 1 turns the block blue and the corner
        // green, and round 2 puts the block back while the corner stays green.
        const std::uint32_t block = round == 1 ? 0x0000FF : BACKGROUND;
        for (int y = 100; y < 120; ++y)
            for (int x = 30; x < 90; ++x)
                m_frame[static_cast<std::size_t>(y) * m_w * 2 + x] = block;
        m_frame[static_cast<std::size_t>(m_h - 1) * m_w * 2 + m_w - 1] = round == 0 ? BAR : 0x00FF00;
        // No rectangles are passed, so noticing what changed is left to the host; the loop below
        // compares every pixel to catch any left stale.
        PresentFrame();
        ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF,
                          m_frame[static_cast<std::size_t>(y) * m_w * 2 + x])
                    << "round " << round << " at " << x << "," << y;
    }
}

// With the changed rectangles given, the host copies those and nothing else: a change the
// list leaves out (which a comparison would have found) stays unshown.
void ExpectOnlyTheGivenRectanglesCopied(SdlHost& host, std::vector<std::uint32_t>& frame, int w, int h, int scale)
{
    // The frame must have been presented once already, with the background in both test areas, and
    // the scale must be a whole number.
    const int stride = w * 2;
    SurfaceView whole{frame.data(), w, h, stride};
    auto set = [&](const RECT& r, std::uint32_t colour) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                frame[static_cast<std::size_t>(y) * stride + x] = colour;
    };
    // Two separate areas, both changed in the frame, of which only the first is reported to the
    // host.
    const RECT listed{30, 100, 90, 120}, unlisted{200, 10, 210, 20};
    set(listed, 0x0000FF);
    set(unlisted, 0x00FF00);
    // The second rectangle covers the bar, where nothing changed: naming too much costs a copy but
    // must not alter the picture.
    const RECT changed[] = {listed, RECT{0, 300, 240, 320}};
    SurfaceView view = whole;
    view.changed = changed;
    host.Present(view);
    std::vector<std::uint32_t> pixels;
    int shownW = 0, shownH = 0;
    ASSERT_TRUE(host.ReadWindowPixels(pixels, shownW, shownH));
    ASSERT_EQ(shownW, w * scale);
    auto shown = [&](int x, int y) {
        // Looks at the top left window pixel of a screen pixel: at scale 2, (89, 119) is read at
        // (178, 238).
        return pixels[static_cast<std::size_t>(y * scale) * shownW + static_cast<std::size_t>(x * scale)] & 0xFFFFFF;
    };
    EXPECT_EQ(shown(30, 100), 0x0000FFu);
    EXPECT_EQ(shown(89, 119), 0x0000FFu);
    // One column left of the listed rectangle, while (89, 119) above is its last pixel inside: the
    // edges are kept exactly.
    EXPECT_EQ(shown(29, 100), BACKGROUND);
    EXPECT_EQ(shown(205, 15), BACKGROUND) << "copied beyond the rectangles given";
    EXPECT_EQ(shown(10, 310), BAR);
    // Without rectangles the whole frame is taken again, the change left out included.
    host.Present(whole);
    ASSERT_TRUE(host.ReadWindowPixels(pixels, shownW, shownH));
    EXPECT_EQ(shown(205, 15), 0x00FF00u);
}

TEST_F(SdlHostTest, GivenRectanglesAreAllThatIsCopiedAtOneToOne)
{
    OpenHost(240, 320, 1.0);
    // The helper expects an earlier frame, as it tells copied from uncopied areas by what was
    // shown before.
    PresentFrame();
    ExpectOnlyTheGivenRectanglesCopied(m_host, m_frame, m_w, m_h, 1);
}

TEST_F(SdlHostTest, GivenRectanglesAreAllThatIsCopiedScaled)
{
    OpenHost(240, 320, 2.0);
    PresentFrame();
    // At scale 2 the rectangles are given in screen pixels and have to be enlarged on their way to
    // the window.
    ExpectOnlyTheGivenRectanglesCopied(m_host, m_frame, m_w, m_h, 2);
}

TEST_F(SdlHostTest, ATurnedScreenIsShownTurned)
{
    // Filled in here because OpenHost takes no rotation. The width and height are those of the
    // unturned screen.
    WindowOptions options;
    options.screenWidth = 240;
    options.screenHeight = 320;
    options.scale = 1.0;
    options.rotation = 90;
    std::string error;
    ASSERT_TRUE(m_host.Open(options, &error)) << error;
    std::vector<std::uint32_t> frame(240 * 320, BACKGROUND);
    // Two corners are marked, since one alone would not tell a turn from a mirrored picture.
    frame[0] = 0xF7941E;               // top left of the screen ...
    frame[319 * 240 + 0] = 0x0000FF;   // ... and bottom left
    for (int pass = 0; pass < 2; ++pass) { // the second one the same again
        m_host.Present({frame.data(), 240, 320, 240});
        std::vector<std::uint32_t> pixels;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
        // Turned by a quarter, the window is 320x240. Screen pixel (x, y) goes to (319 - y, x), so
        // (0, 0) lands on (319, 0) and (0, 319) on (0, 0).
        ASSERT_EQ(std::pair(w, h), std::pair(320, 240));
        EXPECT_EQ(pixels[319] & 0xFFFFFF, 0xF7941Eu) << "turned clockwise, top left goes top right";
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x0000FFu) << "and bottom left goes top left";
        EXPECT_EQ(pixels[static_cast<std::size_t>(239) * w + 319] & 0xFFFFFF, BACKGROUND);
    }
}

TEST_F(SdlHostTest, AResizedWindowShowsTheLastFrameScaled)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    for (int scale : {2, 1}) { // from one to one to enlarged and back
        SDL_SetWindowSize(m_host.Window(), 240 * scale, 320 * scale);
        // The wait lets the host process the resize, which is not passed on. No frame is presented
        // afterwards, so the picture below is redrawn from the one the host kept.
        EXPECT_FALSE(NextEvent(std::chrono::milliseconds(50))); // the host's own resize
        std::vector<std::uint32_t> pixels;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
        ASSERT_EQ(std::pair(w, h), std::pair(240 * scale, 320 * scale));
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
        // The last window pixel that still belongs to the screen's first: (1, 1) when doubled, (0,
        // 0) at one to one.
        EXPECT_EQ(at(scale - 1, scale - 1), 0xF7941Eu) << scale;
        EXPECT_EQ(at(w / 2, h / 2), BACKGROUND) << scale;
        EXPECT_EQ(at(w - 1, h - 1), BAR) << scale;
    }
}

// The user and the window manager may size a desktop window, down to a quarter of the
// screen; sized to another shape, the screen is scaled as large as it allows, between
// bars in the dashboard's background. A kiosk keeps the display's size.
TEST_F(SdlHostTest, ADesktopWindowMayBeSizedAndShowsTheScreenBetweenBackgroundBars)
{
    OpenHost(240, 320, 1.0);
    EXPECT_TRUE(SDL_GetWindowFlags(m_host.Window()) & SDL_WINDOW_RESIZABLE);
    int minW = 0;
    int minH = 0;
    SDL_GetWindowMinimumSize(m_host.Window(), &minW, &minH);
    // A quarter of 240x320 is 60x80.
    EXPECT_EQ(std::pair(minW, minH), std::pair(60, 80));
    PresentFrame();
    SDL_SetWindowSize(m_host.Window(), 600, 700);
    EXPECT_FALSE(NextEvent(std::chrono::milliseconds(50)));
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    ASSERT_EQ(std::pair(w, h), std::pair(600, 700));
    const PixelRect view = m_host.ScreenRect();
    // The smaller factor wins: 600 / 240 is 2.5 and 700 / 320 is 2.1875. The width is 240 * 2.1875
    // = 525, and the 75 columns left over put the view at 37, half of them rounded down.
    EXPECT_EQ(view, (PixelRect{37, 0, 525, 700}));
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    for (int y : {0, 350, 699}) {
        EXPECT_EQ(at(0, y), BACKGROUND) << "the left bar at " << y;
        EXPECT_EQ(at(599, y), BACKGROUND) << "the right bar at " << y;
    }
    EXPECT_EQ(at(view.x + 1, 1), 0xF7941Eu);
    EXPECT_EQ(at(view.x + view.w - 1, view.y + view.h - 1), BAR);
}

TEST_F(SdlHostTest, AKioskWindowIsNotSizedByTheUser)
{
    OpenHost(240, 320, 1.0, true);
    EXPECT_FALSE(SDL_GetWindowFlags(m_host.Window()) & SDL_WINDOW_RESIZABLE);
}

// SDL's own handlers stay out: the signals are the host's, woken in the middle of SDL's wait,
// and given back at their defaults when the host goes.
TEST_F(SdlHostTest, EndingSignalsEndTheDialogAndAreGivenBackAfterwards)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        {
            // A local host, because the handlers have to be checked after it is destroyed, once
            // for each signal.
            SdlHost host;
            std::string error;
            ASSERT_TRUE(host.Open({}, &error)) << error;
            // Sent while the wait is under way, from another thread, as a kill would come.
            std::thread sender([signal] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // Raise delivers the signal to the calling thread, so the handler runs here while
                // the main thread waits; the wake-up has to cross from one to the other.
                raise(signal);
            });
            HostEvent event;
            const bool woke = host.WaitEvent(&event, std::chrono::milliseconds(10000));
            // Joined before the assertion, which could otherwise leave the scope with the thread
            // still joinable.
            sender.join();
            ASSERT_TRUE(woke);
            EXPECT_EQ(event.kind, HostEvent::Kind::Close);
            EXPECT_FALSE(host.WaitEvent(&event, std::chrono::milliseconds(0))) << "one signal, one cancel";
        }
        struct sigaction now {};
        // Without a new action the call only reports the current one. The host is gone by now, so
        // anything but the default would be a handler left behind.
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST_F(SdlHostTest, AHangUpIgnoredFromTheStartStaysIgnored)
{
    struct sigaction ignore {};
    // This is how a program started through nohup finds the signal. The host must respect it, or a
    // closed terminal would end a program meant to survive it.
    ignore.sa_handler = SIG_IGN;
    struct sigaction old {};
    sigaction(SIGHUP, &ignore, &old);
    {
        SdlHost host;
        std::string error;
        ASSERT_TRUE(host.Open({}, &error)) << error;
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        // An ignored signal has no effect. Had the host installed its handler, the wait below
        // would return a Close.
        raise(SIGHUP);
        HostEvent event;
        EXPECT_FALSE(host.WaitEvent(&event, std::chrono::milliseconds(50)));
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    // Puts back the action from before the test; the disposition belongs to the whole process and
    // would reach later tests.
    sigaction(SIGHUP, &old, nullptr);
}

TEST(SdlHostRegistration, ADestroyedHostIsNoLongerTheWindowHost)
{
    {
        SdlHost registered;
        // The host is registered by address, so its destructor has to take it back, or the
        // registration would point to an object that is gone.
        SetWindowHost(&registered);
    }
    EXPECT_EQ(GetWindowHost(), nullptr);
}

} // namespace

// The same host on a real X server, where a window manager is absent as on a kiosk.
#include "tests/support/XDisplay.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

class SdlHostOnXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.Start(m_dir, "800x600x24")) << ReadFileText((m_dir / "xvfb.err").string());
        // Replaces the offscreen driver that tests of the other fixture may have set in this
        // process. Both variables have to be in place before a host is opened.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", m_display.Name().c_str(), 1);
    }
    TemporaryDirectory m_temporary{"kelvane-sdlx"};
    const std::filesystem::path m_dir = m_temporary.Path();
    // Declared last and so destroyed first: the server is gone before the directory with its error
    // log is removed.
    XDisplay m_display;
};

// The server going while the window is torn down: Xlib would wait for its answer for
// ever, spinning; the process ends at once instead, as on any loss of the display.
TEST_F(SdlHostOnXTest, ADisplayLostWhileTheWindowClosesEndsTheProgram)
{
    // In this style the child starts the test binary anew and runs the test from its beginning,
    // SetUp included. The display it stops is therefore one it started itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes tell the outcomes apart: 3 if the host did not open, 0 if its destructor
    // returned normally, and the expected 1 if losing the display ended the process.
    EXPECT_EXIT(
        {
            {
                SdlHost host;
                WindowOptions options;
                std::string error;
                if (!host.Open(options, &error))
                    std::_Exit(3);
                m_display.Stop(); // nothing has noticed yet: the destructor meets the broken connection
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(SdlHostOnXTest, KioskWindowCoversTheDisplay)
{
    SdlHost host;
    WindowOptions options;
    options.screenWidth = 240;
    options.screenHeight = 320;
    options.fullScreen = true;
    std::string error;
    ASSERT_TRUE(host.Open(options, &error)) << error;
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(host.Window(), &x, &y);
    SDL_GetWindowSize(host.Window(), &w, &h);
    EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(0, 0, 800, 600));
    // Limited by the height: 600 / 320 is 1.875, so the screen is 240 * 1.875 = 450 wide, and the
    // 350 columns left over are halved into bars of 175.
    EXPECT_EQ(host.ScreenRect(), (PixelRect{175, 0, 450, 600}));
}

TEST_F(SdlHostOnXTest, DesktopWindowFitsAScreenTallerThanTheDisplay)
{
    SdlHost host;
    WindowOptions options; // 480x640, fit
    std::string error;
    ASSERT_TRUE(host.Open(options, &error)) << error;
    int w = 0, h = 0;
    SDL_GetWindowSize(host.Window(), &w, &h);
    // Both sides shrink by the same factor, 0.8375: 480 becomes 402 and 640 becomes 536, which
    // stays within the display's 600 rows.
    EXPECT_EQ(std::pair(w, h), std::pair(402, 536));
}

TEST_F(SdlHostOnXTest, BusyCursorIsShownAndTakenAway)
{
    SdlHost host;
    std::string error;
    ASSERT_TRUE(host.Open({}, &error)) << error;
    host.SetBusyCursor(true);
    // Compared with SDL's default cursor rather than with a certain shape, so the test holds for
    // any busy cursor.
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    host.SetBusyCursor(false);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
}

} // namespace
