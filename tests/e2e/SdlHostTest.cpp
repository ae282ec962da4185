// The SDL host on SDL's offscreen video driver: frames read back with
// SDL_RenderReadPixels, input injected with SDL_PushEvent.
#include "platform/sdl/SdlHost.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The top byte is clear in the colours drawn on the screen, because window pixels are masked with
// 0xFFFFFF before they are compared.
constexpr std::uint32_t BACKGROUND = 0x636363;
constexpr std::uint32_t BAR = 0x848484;

// Holds one host and the frame shown on it. A test calls OpenHost first: it opens the window whose
// id the push helpers put in their events, and it fills the frame and its size.
class SdlHostTest : public ::testing::Test {
protected:
    // SDL reads this variable when its video part starts, so it has to be set before the host is
    // opened.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    void OpenHost(int w, int h, double scale, bool fullScreen = false)
    {
        SdlHostOptions options;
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
        // Rows lie w * 2 pixels apart. For a 240x320 screen, row 1 starts at index 480 and the bar
        // at row 300. Everything outside the screen block keeps the magenta fill, so a wrong row
        // length or a read beyond the block shows up in the window.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m_frame[static_cast<std::size_t>(y) * w * 2 + x] = y >= h - 20 ? BAR : BACKGROUND;
        // Set after the loop, which would otherwise paint it over with the background.
        m_frame[0] = 0xF7941E;
    }

    // The position is in window pixels, not screen pixels, so at scale 2 the values are twice
    // those the host reports. SDL_PushEvent returns 1 only when the event was queued, not when it
    // was filtered out.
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
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // A repeat other than zero marks the key as held down, as SDL does for automatic repeats.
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

    // The next event within a bounded wait (a timer tick comes from another thread).
    std::optional<HostEvent> NextEvent(std::chrono::milliseconds limit = std::chrono::milliseconds(2000))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            if (auto event = m_host.PollEvent()) {
                if (event->kind != HostEvent::Kind::Repaint)
                    return event;
                // In a do loop this jumps to the condition, so the next event is fetched without a
                // sleep, while a stream of repaints still ends at the deadline.
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    SdlHost m_host;
    std::vector<std::uint32_t> m_frame;
    int m_w = 0;
    int m_h = 0;
};

TEST_F(SdlHostTest, PresentsTheScreenBlockOfTheBufferAtOneToOne)
{
    OpenHost(240, 320, 1.0);
    // The row length is given in bytes: 240 * 2 pixels of 4 bytes are 1920.
    m_host.Present(m_frame.data(), m_w * 2 * 4);
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 320);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The two buffers have different row lengths: the frame has m_w * 2 pixels to a row,
            // the window just w.
            std::uint32_t expected = m_frame[static_cast<std::size_t>(y) * m_w * 2 + x];
            ASSERT_EQ(pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF, expected) << "at " << x << "," << y;
        }
}

TEST_F(SdlHostTest, WholeScaleShowsSharpPixels)
{
    OpenHost(240, 320, 2.0);
    m_host.Present(m_frame.data(), m_w * 2 * 4);
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 640);
    // At scale 2 the top-left screen pixel covers window pixels 0 and 1 in both directions. The
    // points 2,0 and 0,2 are the first ones beyond it and must show pure background, which a
    // smoothing filter would mix with the neighbouring colour.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 0}, {0, 2}})
        EXPECT_EQ(pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF, x < 2 && y < 2 ? 0xF7941Eu : BACKGROUND)
            << x << "," << y;
    // The last window pixel belongs to screen pixel 239,319, which lies in the bar.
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
    EXPECT_EQ(w, bounds.w);
    EXPECT_EQ(h, bounds.h);
    EXPECT_TRUE(SDL_GetWindowFlags(m_host.Window()) & SDL_WINDOW_BORDERLESS);

    m_host.Present(m_frame.data(), m_w * 2 * 4);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(m_host.ReadWindowPixels(pixels, w, h));
    PixelRect view = m_host.ScreenRect();
    ASSERT_EQ(view, FitScreen(w, h, 240, 320));
    // A display of the same proportions as the screen would have no bars, and the checks below
    // need one.
    ASSERT_TRUE(view.x > 0 || view.y > 0) << "the display is not of the screen's proportions";
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(view.x + view.w / 2, view.y + view.h / 2), BACKGROUND);
    // The bar takes 20 of 320 rows, a sixteenth of the view, so a point two rows above the lower
    // edge is well inside it.
    EXPECT_EQ(at(view.x + view.w / 2, view.y + view.h - 2), BAR);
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
    // The last pixel of the view must map to the last screen pixel. This press also shows that the
    // one in the bar left no event behind: the release comes out of the queue first, and this
    // press directly after it.
    PushMouse(SDL_MOUSEBUTTONDOWN, view.x + view.w - 1, view.y + view.h - 1);
    auto up = NextEvent();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, HostEvent::Kind::MouseUp);
    EXPECT_FALSE(up->onScreen);
    auto down = NextEvent();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, HostEvent::Kind::MouseDown);
    EXPECT_EQ(down->point, (ScreenPoint{239, 319}));
}

TEST_F(SdlHostTest, MousePressesAndReleasesArriveInScreenPixels)
{
    OpenHost(240, 320, 2.0);
    // Odd positions check the rounding: 101 / 2 and 601 / 2 are 50.5 and 300.5 and must give 50
    // and 300.
    PushMouse(SDL_MOUSEBUTTONDOWN, 101, 601);
    PushMouse(SDL_MOUSEBUTTONUP, 103, 603);
    // The window is 480 wide, so 500 lies beyond it. The release must still arrive, marked as off
    // the screen, so that a press begun inside can be ended.
    PushMouse(SDL_MOUSEBUTTONUP, 500, 10); // released outside the window
    SDL_Event right{};
    right.type = SDL_MOUSEBUTTONDOWN;
    right.button.windowID = SDL_GetWindowID(m_host.Window());
    right.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&right);
    // Serves as a marker: had the right button produced an event, it would come out of the queue
    // before this key.
    PushKey(SDLK_ESCAPE);

    auto down = NextEvent();
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, HostEvent::Kind::MouseDown);
    EXPECT_EQ(down->point, (ScreenPoint{50, 300}));
    auto up = NextEvent();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, HostEvent::Kind::MouseUp);
    EXPECT_TRUE(up->onScreen);
    EXPECT_EQ(up->point, (ScreenPoint{51, 301}));
    auto outside = NextEvent();
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->kind, HostEvent::Kind::MouseUp);
    EXPECT_FALSE(outside->onScreen);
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
        std::optional<HostKey> expected;
    };
    // A held Tab keeps moving on, while held Enter and Space are dropped. Shift turns Tab into
    // BackTab, and a key with no meaning here gives no event at all.
    const Case cases[] = {
        {SDLK_RETURN, KMOD_NONE, 0, HostKey::Enter},   {SDLK_KP_ENTER, KMOD_NONE, 0, HostKey::Enter},
        {SDLK_RETURN, KMOD_NONE, 1, std::nullopt},     // held Enter must not fire twice
        {SDLK_ESCAPE, KMOD_NONE, 0, HostKey::Escape},  {SDLK_AC_BACK, KMOD_NONE, 0, HostKey::Escape},
        {SDLK_TAB, KMOD_NONE, 0, HostKey::Tab},        {SDLK_TAB, KMOD_LSHIFT, 0, HostKey::BackTab},
        {SDLK_TAB, KMOD_NONE, 1, HostKey::Tab},        {SDLK_SPACE, KMOD_NONE, 0, HostKey::Space},
        {SDLK_SPACE, KMOD_NONE, 1, std::nullopt},      {SDLK_a, KMOD_NONE, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        PushKey(c.key, c.mod, c.repeat);
        // Where no event is expected the whole wait is spent, so it is kept to 50 ms.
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
    // The close request of the window and SDL's general quit are separate events, and each must
    // come out as a Close of its own.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(m_host.Window());
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    for (int i = 0; i < 2; ++i) {
        auto event = NextEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, HostEvent::Kind::Close);
    }
}

TEST_F(SdlHostTest, TimersTickKillAndReplace)
{
    OpenHost(240, 320, 1.0);
    m_host.SetTimer(1234, 20);
    auto tick = NextEvent();
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->kind, HostEvent::Kind::Timer);
    EXPECT_EQ(tick->timerId, 1234u);

    m_host.KillTimer(1234);
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // a tick may have been queued meanwhile
    // 200 ms are ten periods of the timer, enough for a tick to appear if it were still running.
    EXPECT_FALSE(NextEvent(std::chrono::milliseconds(200))) << "no tick after KillTimer, queued or new";

    // Replacing a timer drops its queued tick: the next one comes a full period later.
    m_host.SetTimer(7, 10);
    // Five periods pass without a poll, so a tick of the first timer is waiting when it is
    // replaced. The new period of a minute is far longer than the wait below, so a tick seen there
    // could only be the old one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_host.SetTimer(7, 60000);
    EXPECT_FALSE(NextEvent(std::chrono::milliseconds(200)));
    m_host.KillTimer(7);
    m_host.KillTimer(99); // unknown: nothing happens
}

TEST_F(SdlHostTest, TicksOfABusyThreadCoalesceIntoOne)
{
    OpenHost(240, 320, 1.0);
    m_host.SetTimer(1, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the UI thread is busy: about 40 periods
    int ticks = 0;
    // Polls directly instead of through NextEvent, which would go on waiting and take later ticks
    // as well. Events of other kinds add zero to the count.
    while (auto event = m_host.PollEvent())
        ticks += event->kind == HostEvent::Kind::Timer;
    EXPECT_EQ(ticks, 1);
    auto next = NextEvent();
    ASSERT_TRUE(next) << "ticks go on after the waiting one was taken";
    EXPECT_EQ(next->kind, HostEvent::Kind::Timer);
}

TEST_F(SdlHostTest, BusyCursorComesAndGoes)
{
    OpenHost(240, 320, 1.0);
    SDL_Cursor* normal = SDL_GetCursor();
    m_host.SetBusyCursor(true);
    SDL_Cursor* busy = SDL_GetCursor();
    m_host.SetBusyCursor(false);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    EXPECT_EQ(normal, SDL_GetDefaultCursor());
    // Skipped only after the checks above, so the return to the default cursor is tested even
    // where the busy cursor cannot be told apart.
    if (busy == normal)
        GTEST_SKIP() << "this video driver has no system cursors";
}

} // namespace
