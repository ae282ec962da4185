// The Xlib host on a real X server (a private Xvfb, no window manager, as on a
// kiosk): frames read back with XGetImage, input made with XTest (or sent as events
// where the server would not make them), properties read with XGetWindowProperty,
// all through a second connection of the test's own.
#include "platform/x11/XlibHost.h"

#include "platform/x11/DisplayLoss.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/XDisplay.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None, Bool) would otherwise take.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define KELVANE_LEAK_CHECKED 1
#else
#define KELVANE_LEAK_CHECKED 0
#endif

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono;

constexpr std::uint32_t BACKGROUND = 0x636363;
constexpr std::uint32_t BAR = 0x848484;
constexpr int DISPLAY_W = 1024;
constexpr int DISPLAY_H = 768;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
};

class XlibHostFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.Start(m_dir, std::to_string(DISPLAY_W) + "x" + std::to_string(DISPLAY_H) + "x24"))
            << ReadFileText((m_dir / "xvfb.err").string());
        setenv("DISPLAY", m_server.Name().c_str(), 1);
        unsetenv("KELVANE_X11_NO_MITSHM");
        m_view = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        if (m_view && !DisplayLost())
            XCloseDisplay(m_view);
    }
    // Ends the server under every client; the test's own connection is left alone, as
    // closing a broken one would wait for an answer for ever.
    void StopServer()
    {
        m_view = nullptr;
        m_server.Stop();
    }

    void OpenHost(int w, int h, double scale, bool fullScreen = false, int rotation = 0)
    {
        WindowOptions options;
        options.screenWidth = w;
        options.screenHeight = h;
        options.scale = scale;
        options.fullScreen = fullScreen;
        options.rotation = rotation;
        OpenHost(options);
        // A frame with a distinct top-left pixel, the background, and the bar at the bottom.
        m_w = w;
        m_h = h;
        m_frame.assign(static_cast<std::size_t>(w) * 2 * h, 0x00FF00FF); // buffer wider than the screen
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                FramePixel(x, y) = y >= h - 20 ? BAR : BACKGROUND;
        FramePixel(0, 0) = 0xF7941E;
    }
    void OpenHost(const WindowOptions& options)
    {
        std::string error;
        ASSERT_TRUE(m_host->Open(options, &error)) << error;
        XSetInputFocus(m_view, m_host->WindowId(), RevertToParent, CurrentTime);
        XSync(m_view, False);
    }
    std::uint32_t& FramePixel(int x, int y) { return m_frame[static_cast<std::size_t>(y) * m_w * 2 + x]; }
    void PresentFrame() { m_host->Present({m_frame.data(), m_w, m_h, m_w * 2}); }

    // The window's position on the display and its size.
    PixelRect Geometry()
    {
        XWindowAttributes a{};
        XSync(m_host->XDisplay(), False);
        EXPECT_TRUE(XGetWindowAttributes(m_view, m_host->WindowId(), &a));
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_view, m_host->WindowId(), DefaultRootWindow(m_view), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // What the window shows, as the server has it.
    Picture Read()
    {
        const PixelRect g = Geometry();
        Picture picture{g.w, g.h, {}};
        XImage* image = XGetImage(m_view, m_host->WindowId(), 0, 0, static_cast<unsigned>(g.w),
                                  static_cast<unsigned>(g.h), AllPlanes, ZPixmap);
        EXPECT_NE(image, nullptr);
        if (!image)
            return {};
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
        XDestroyImage(image);
        return picture;
    }

    void ExpectTheFrame(const Picture& p, const std::string& what)
    {
        ASSERT_EQ(std::pair(p.width, p.height), std::pair(m_w, m_h)) << what;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                ASSERT_EQ(p.At(x, y), FramePixel(x, y)) << what << " at " << x << "," << y;
    }

    // Real input through XTest, at window coordinates.
    void Click(int x, int y, bool press, unsigned button = 1)
    {
        const PixelRect g = Geometry();
        XTestFakeMotionEvent(m_view, -1, g.x + x, g.y + y, CurrentTime);
        XTestFakeButtonEvent(m_view, button, press, CurrentTime);
        XSync(m_view, False);
    }
    void Key(KeySym symbol, bool press)
    {
        XTestFakeKeyEvent(m_view, XKeysymToKeycode(m_view, symbol), press, CurrentTime);
        XSync(m_view, False);
    }
    void Tap(KeySym symbol, KeySym modifier = NoSymbol)
    {
        if (modifier != NoSymbol)
            Key(modifier, true);
        Key(symbol, true);
        Key(symbol, false);
        if (modifier != NoSymbol)
            Key(modifier, false);
    }
    // An event as a server without detectable repeats sends it.
    void SendKey(KeySym symbol, int type, Time time)
    {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = m_view;
        event.xkey.window = m_host->WindowId();
        event.xkey.root = DefaultRootWindow(m_view);
        event.xkey.time = time;
        event.xkey.keycode = XKeysymToKeycode(m_view, symbol);
        event.xkey.same_screen = True;
        XSendEvent(m_view, m_host->WindowId(), False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XSync(m_view, False);
    }

    std::optional<HostEvent> NextEvent(milliseconds limit = milliseconds(2000))
    {
        HostEvent event;
        if (m_host->WaitEvent(&event, limit))
            return event;
        return std::nullopt;
    }
    // Everything that arrives until nothing has for a while.
    std::vector<HostEvent> Drain(milliseconds quiet = milliseconds(150))
    {
        std::vector<HostEvent> events;
        while (auto e = NextEvent(quiet))
            events.push_back(*e);
        return events;
    }

    std::vector<long> Cardinals(const char* property, Atom type)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(m_view, m_host->WindowId(), XInternAtom(m_view, property, False), 0, 1 << 20, False,
                               type, &actual, &format, &count, &after, &data) == Success &&
            data && format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data)
            XFree(data);
        return values;
    }
    std::string Text(const char* property)
    {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(m_view, m_host->WindowId(), XInternAtom(m_view, property, False), 0, 1 << 16, False,
                               AnyPropertyType, &actual, &format, &count, &after, &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<char*>(data), count);
        if (data)
            XFree(data);
        return text;
    }

    TemporaryDirectory m_temporary{"kelvane-xlib"};
    const std::filesystem::path m_dir = m_temporary.Path();
    XDisplay m_server;
    Display* m_view = nullptr;
    std::unique_ptr<XlibHost> m_host = std::make_unique<XlibHost>();
    std::vector<std::uint32_t> m_frame;
    int m_w = 0;
    int m_h = 0;
};

// --- Pictures, with the image in shared memory and without (a remote display) ----------

class XlibHostPictureTest : public XlibHostFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        XlibHostFixture::SetUp();
        if (!GetParam())
            setenv("KELVANE_X11_NO_MITSHM", "1", 1);
    }
    void OpenHost(int w, int h, double scale, bool fullScreen = false, int rotation = 0)
    {
        XlibHostFixture::OpenHost(w, h, scale, fullScreen, rotation);
        ASSERT_EQ(m_host->SharesMemory(), GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Image, XlibHostPictureTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "SharedMemory" : "SentOverTheConnection"; });

TEST_P(XlibHostPictureTest, PresentsTheScreenBlockOfTheBufferAtOneToOne)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    ExpectTheFrame(Read(), "first frame");
}

TEST_P(XlibHostPictureTest, LaterFramesShowTheirChangesAndKeepTheRest)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    // A block, a lone pixel at the far corner, then the block put back.
    for (int round = 0; round < 3; ++round) {
        const std::uint32_t block = round == 1 ? 0x0000FF : BACKGROUND;
        for (int y = 100; y < 120; ++y)
            for (int x = 30; x < 90; ++x)
                FramePixel(x, y) = block;
        FramePixel(m_w - 1, m_h - 1) = round == 0 ? BAR : 0x00FF00;
        PresentFrame();
        ExpectTheFrame(Read(), "round " + std::to_string(round));
    }
}

// Told which rectangles the paint changed, the host shows their pixels wherever the
// screen is drawn (one to one, enlarged, turned), and takes the rest as unchanged:
// a pixel changed outside them stays as shown before.
TEST_P(XlibHostPictureTest, ThePaintedRectanglesAreShownAndTheRestTrusted)
{
    struct Case {
        double scale;
        int rotation;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{1, 90}, Case{2, 270}, Case{1, 180}}) {
        SCOPED_TRACE(std::to_string(c.scale) + "x, turned " + std::to_string(c.rotation));
        m_host = std::make_unique<XlibHost>();
        OpenHost(240, 320, c.scale, false, c.rotation);
        PresentFrame();
        std::vector<std::uint32_t> expected(240 * 320);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x)
                expected[static_cast<std::size_t>(y) * 240 + x] = FramePixel(x, y);
        const RECT painted[] = {{30, 100, 90, 120}, {200, 300, 240, 320}};
        for (const RECT& r : painted)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    FramePixel(x, y) = expected[static_cast<std::size_t>(y) * 240 + x] =
                        static_cast<std::uint32_t>(x * 0x10101 + y) & 0xFFFFFF;
        FramePixel(5, 5) = 0x00FF00; // outside them
        m_host->Present({m_frame.data(), m_w, m_h, m_w * 2, painted});

        const ShownSize shown = RotatedSize(240, 320, c.rotation);
        std::vector<std::uint32_t> turned(expected.size());
        RotatePixels(expected.data(), 240, 320, 240, c.rotation, turned.data());
        const Picture p = Read();
        const int s = static_cast<int>(c.scale);
        ASSERT_EQ(std::pair(p.width, p.height), std::pair(shown.w * s, shown.h * s));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(p.At(x, y), turned[static_cast<std::size_t>(y / s) * shown.w + x / s]) << x << "," << y;
    }
}

TEST_P(XlibHostPictureTest, WholeScaleShowsSharpPixels)
{
    OpenHost(240, 320, 2.0);
    PresentFrame();
    FramePixel(239, 0) = 0x0000FF; // a change after the first frame, scaled where it is
    PresentFrame();
    const Picture p = Read();
    ASSERT_EQ(std::pair(p.width, p.height), std::pair(480, 640));
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 0}, {0, 2}})
        EXPECT_EQ(p.At(x, y), x < 2 && y < 2 ? 0xF7941Eu : BACKGROUND) << x << "," << y;
    EXPECT_EQ(p.At(478, 1), 0x0000FFu);
    EXPECT_EQ(p.At(477, 1), BACKGROUND);
    EXPECT_EQ(p.At(479, 639), BAR);
}

// Reduced to fit the desktop, a line one pixel thin still shows.
TEST_P(XlibHostPictureTest, AReducedScreenKeepsItsThinLines)
{
    OpenHost(480, 800, 0); // taller than the display: fitted, smaller
    const PixelRect g = Geometry();
    ASSERT_LT(g.h, 800);
    ASSERT_EQ(std::pair(g.w, g.h), std::pair(DesktopWindowSize(480, 800, 0, DISPLAY_W, DISPLAY_H, 16, 64).w,
                                             DesktopWindowSize(480, 800, 0, DISPLAY_W, DISPLAY_H, 16, 64).h));
    PresentFrame();
    for (int x = 0; x < m_w; ++x)
        FramePixel(x, 401) = 0xFFFFFF; // a white line across, added later
    PresentFrame();
    const Picture p = Read();
    const int row = static_cast<int>(401.5 * g.h / 800);
    std::uint32_t brightest = 0;
    for (int y = row - 2; y <= row + 2; ++y)
        brightest = std::max(brightest, p.At(g.w / 2, y) & 0xFF);
    EXPECT_GT(brightest, 0x63u + (0xFFu - 0x63u) / 3) << "the line dropped out";
    EXPECT_EQ(p.At(g.w / 2, g.h / 4), BACKGROUND) << "a plain area stays its colour";
    EXPECT_EQ(p.At(g.w / 2, g.h - 2), BAR);
}

TEST_P(XlibHostPictureTest, KioskCoversTheDisplayLetterboxesTheScreenAndMapsClicks)
{
    OpenHost(240, 320, 1.0, true);
    EXPECT_EQ(Geometry(), (PixelRect{0, 0, DISPLAY_W, DISPLAY_H}));
    const PixelRect view = m_host->ScreenRect();
    EXPECT_EQ(view, FitScreen(DISPLAY_W, DISPLAY_H, 240, 320));
    ASSERT_GT(view.x, 0);
    PresentFrame();
    const Picture p = Read();
    EXPECT_EQ(p.At(view.x + view.w / 2, view.y + view.h / 2), BACKGROUND);
    EXPECT_EQ(p.At(view.x + view.w / 2, view.y + view.h - 2), BAR);
    EXPECT_EQ(p.At(view.x / 2, DISPLAY_H / 2), 0u) << "the bars are black";
    EXPECT_EQ(p.At(view.x + view.w + 2, 2), 0u) << "the bars are black";

    // A press in a bar hits nothing; a release there lets go without a hit.
    Click(view.x / 2, DISPLAY_H / 2, true);
    Click(view.x / 2, DISPLAY_H / 2, false);
    Click(view.x + view.w - 1, view.y + view.h - 1, true);
    Click(view.x + view.w - 1, view.y + view.h - 1, false);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, HostEvent::Kind::PointerUp);
    EXPECT_EQ(std::pair(events[0].x, events[0].y), std::pair(-1, -1));
    EXPECT_EQ(events[1].kind, HostEvent::Kind::PointerDown);
    EXPECT_EQ(std::pair(events[1].x, events[1].y), std::pair(239, 319));
    EXPECT_EQ(events[2].kind, HostEvent::Kind::PointerUp);
}

TEST_P(XlibHostPictureTest, BeforeTheFirstFrameTheScreenShowsTheBackgroundInBlackBars)
{
    OpenHost(240, 320, 1.0, true);
    const Picture p = Read();
    const PixelRect view = m_host->ScreenRect();
    EXPECT_EQ(p.At(view.x + view.w / 2, view.y + view.h / 2), BACKGROUND);
    EXPECT_EQ(p.At(0, 0), 0u);
}

TEST_P(XlibHostPictureTest, ATurnedScreenIsShownTurned)
{
    OpenHost(240, 320, 1.0, false, 90);
    std::vector<std::uint32_t> frame(240 * 320, BACKGROUND);
    frame[0] = 0xF7941E;             // top left of the screen ...
    frame[319 * 240 + 0] = 0x0000FF; // ... and bottom left
    for (int pass = 0; pass < 3; ++pass) { // the second one the same again, the third changed
        if (pass == 2)
            frame[0] = 0x00FF00;
        m_host->Present({frame.data(), 240, 320, 240});
        const Picture p = Read();
        ASSERT_EQ(std::pair(p.width, p.height), std::pair(320, 240));
        EXPECT_EQ(p.At(319, 0), pass == 2 ? 0x00FF00u : 0xF7941Eu) << "turned clockwise, top left goes top right";
        EXPECT_EQ(p.At(0, 0), 0x0000FFu) << "and bottom left goes top left";
        EXPECT_EQ(p.At(319, 239), BACKGROUND);
        EXPECT_EQ(p.At(318, 0), BACKGROUND);
    }
}

TEST_P(XlibHostPictureTest, ASurfaceOfAnotherSizeIsShownWhole)
{
    OpenHost(240, 320, 1.0);
    std::vector<std::uint32_t> wide(320 * 240, BAR);
    m_host->Present({wide.data(), 320, 240, 320});
    EXPECT_EQ(m_host->ScreenRect(), FitScreen(240, 320, 320, 240));
    const Picture p = Read();
    EXPECT_EQ(p.At(p.width / 2, p.height / 2), BAR);
    EXPECT_EQ(p.At(0, 0), BACKGROUND) << "bars above and below, in the background of a desktop window";
}

TEST_P(XlibHostPictureTest, AResizedWindowShowsTheLastFrameScaled)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    for (int scale : {2, 1}) { // from one to one to enlarged and back
        XMoveResizeWindow(m_view, m_host->WindowId(), 0, 0, 240 * scale, 320 * scale); // all on the display
        XSync(m_view, False);
        EXPECT_FALSE(NextEvent(milliseconds(100))); // the host's own business
        const Picture p = Read();
        ASSERT_EQ(std::pair(p.width, p.height), std::pair(240 * scale, 320 * scale));
        EXPECT_EQ(p.At(scale - 1, scale - 1), 0xF7941Eu) << scale;
        EXPECT_EQ(p.At(p.width / 2, p.height / 2), BACKGROUND) << scale;
        EXPECT_EQ(p.At(p.width - 1, p.height - 1), BAR) << scale;
    }
    // Back at one to one, changes go straight in again.
    FramePixel(5, 5) = 0x00FF00;
    PresentFrame();
    ExpectTheFrame(Read(), "after the resizes");
}

// Sized to another shape, the screen is scaled as large as the window allows, its
// proportions kept, centred between bars in the dashboard's background; clicks land
// through the scale.
TEST_P(XlibHostPictureTest, AWindowSizedToAnotherShapeShowsTheScreenBetweenBackgroundBars)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    XMoveResizeWindow(m_view, m_host->WindowId(), 0, 0, 600, 700);
    XSync(m_view, False);
    EXPECT_FALSE(NextEvent(milliseconds(100)));
    const Picture p = Read();
    ASSERT_EQ(std::pair(p.width, p.height), std::pair(600, 700));
    const PixelRect view = m_host->ScreenRect();
    EXPECT_EQ(view, (PixelRect{37, 0, 525, 700})); // 700/320 of the screen
    for (int y : {0, 350, 699}) {
        EXPECT_EQ(p.At(0, y), BACKGROUND) << "the left bar at " << y;
        EXPECT_EQ(p.At(599, y), BACKGROUND) << "the right bar at " << y;
    }
    EXPECT_EQ(p.At(view.x + 1, 1), 0xF7941Eu) << "the screen's corner, enlarged";
    EXPECT_EQ(p.At(view.x + view.w - 1, view.y + view.h - 1), BAR);
    // A press on the screen's last pixel is the screen's last pixel.
    Click(view.x + view.w - 1, view.y + view.h - 1, true);
    HostEvent event;
    ASSERT_TRUE(m_host->WaitEvent(&event, milliseconds(5000)));
    EXPECT_EQ(event.kind, HostEvent::Kind::PointerDown);
    EXPECT_EQ(std::pair(event.x, event.y), std::pair(239, 319));
}

// The display going away leaves nothing of the host behind once it is destroyed: its
// frame (in shared memory or its own) and its graphics context live on this side of
// the connection and are freed there.
TEST_P(XlibHostPictureTest, AHostWhoseDisplayWentFreesWhatIsItsOwn)
{
#if !KELVANE_LEAK_CHECKED
    GTEST_SKIP() << "needs LeakSanitizer (the AddressSanitizer build)";
#else
    if (const char* options = std::getenv("ASAN_OPTIONS"); options && std::strstr(options, "detect_leaks=0"))
        GTEST_SKIP() << "leak checking is off (ASAN_OPTIONS=" << options << ")";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OpenHost(240, 320, 1.0);
            PresentFrame();
            // The dead connections themselves are left to the end of the process (closing
            // one asks the server): they, and what hangs from them, are not looked for.
            __lsan_ignore_object(m_view);
            __lsan_ignore_object(m_host->XDisplay());
            StopServer();
            HostEvent event;
            if (!m_host->WaitEvent(&event, seconds(10)) || !DisplayLost())
                std::_Exit(3);
            m_host.reset();
            // What leaked before this point is reported on stderr, which the test matches.
            std::_Exit(__lsan_do_recoverable_leak_check() != 0 ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "the X display went away");
#endif
}

// A window put over the host's and taken away leaves its picture behind: the
// exposure brings the last frame back.
TEST_P(XlibHostPictureTest, AnExposedWindowShowsTheLastFrameAgain)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    const PixelRect g = Geometry();
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(m_view, DefaultScreen(m_view));
    ::Window cover = XCreateWindow(m_view, DefaultRootWindow(m_view), g.x + 10, g.y + 10, 100, 100, 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(m_view, cover);
    XSync(m_view, False);
    XDestroyWindow(m_view, cover);
    XSync(m_view, False);
    EXPECT_FALSE(NextEvent(milliseconds(100))) << "no input for the dialog";
    ExpectTheFrame(Read(), "after the exposure");
}

// Shown pixel for pixel, unturned, the host lends its picture as the dialog's surface:
// what is painted there is shown as it lies, to one surface at a time. Scaled and
// unturned it lends the frame it scales from; turned, nothing. A window resized to a
// scale lends the frame instead, though the memory lent first stays its holder's, and
// the window shows the last frame scaled.
TEST_P(XlibHostPictureTest, ItsPictureIsLentAsTheSurfaceWhereShownAsItIsAndItsFrameWhereScaled)
{
    struct Case {
        const char* how;
        double scale;
        int rotation;
        bool fullScreen;
        bool lent;
    };
    for (const Case& c : {Case{"enlarged", 2, 0, false, true}, Case{"turned", 1, 90, false, false},
                          Case{"a kiosk, scaled", 1, 0, true, true}}) {
        SCOPED_TRACE(c.how);
        m_host = std::make_unique<XlibHost>();
        OpenHost(240, 320, c.scale, c.fullScreen, c.rotation);
        const LentSurface frame = m_host->LendSurface(240, 320, nullptr);
        ASSERT_EQ(frame.pixels != nullptr, c.lent);
        if (!frame.pixels)
            continue;
        EXPECT_EQ(m_host->LendSurface(240, 320, nullptr).pixels, nullptr) << "lent already";
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                frame.pixels[static_cast<std::size_t>(y) * m_w + x] = FramePixel(x, y);
        m_host->Present({frame.pixels, m_w, m_h, m_w});
        const PixelRect view = m_host->ScreenRect();
        const Picture p = Read();
        EXPECT_EQ(p.At(view.x + 1, view.y + 1), 0xF7941Eu) << "the corner, scaled";
        EXPECT_EQ(p.At(view.x + view.w / 2, view.y + view.h / 2), BACKGROUND);
        EXPECT_EQ(p.At(view.x + view.w - 1, view.y + view.h - 1), BAR);
        // A listed change, painted in the frame.
        const RECT painted[] = {{0, 0, 10, 10}};
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                frame.pixels[static_cast<std::size_t>(y) * m_w + x] = 0x0000FF;
        ASSERT_EQ(m_host->LendSurface(240, 320, frame.pixels).pixels, frame.pixels);
        m_host->Present({frame.pixels, m_w, m_h, m_w, painted});
        EXPECT_EQ(Read().At(view.x + 1, view.y + 1), 0x0000FFu);
    }
    m_host = std::make_unique<XlibHost>();
    OpenHost(240, 320, 1.0);
    EXPECT_EQ(m_host->LendSurface(320, 240, nullptr).pixels, nullptr) << "another size";
    LentSurface lent = m_host->LendSurface(240, 320, nullptr);
    ASSERT_NE(lent.pixels, nullptr);
    EXPECT_EQ(m_host->LendSurface(240, 320, nullptr).pixels, nullptr) << "lent to another surface already";
    EXPECT_EQ(m_host->LendSurface(240, 320, lent.pixels).pixels, lent.pixels) << "its holder asks again";

    // Painted in it, as the dialog does, and presented.
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            lent.pixels[static_cast<std::size_t>(y) * m_w + x] = FramePixel(x, y);
    m_host->Present({lent.pixels, m_w, m_h, m_w});
    ExpectTheFrame(Read(), "first frame, painted in the picture");
    ASSERT_EQ(m_host->LendSurface(240, 320, lent.pixels).pixels, lent.pixels);
    const RECT painted[] = {{30, 100, 90, 120}};
    for (int y = 100; y < 120; ++y)
        for (int x = 30; x < 90; ++x)
            lent.pixels[static_cast<std::size_t>(y) * m_w + x] = FramePixel(x, y) = 0x0000FF;
    m_host->Present({lent.pixels, m_w, m_h, m_w, painted});
    ExpectTheFrame(Read(), "a painted block");

    XMoveResizeWindow(m_view, m_host->WindowId(), 0, 0, 480, 640);
    XSync(m_view, False);
    EXPECT_FALSE(NextEvent(milliseconds(100)));
    const LentSurface frame = m_host->LendSurface(240, 320, lent.pixels);
    EXPECT_NE(frame.pixels, nullptr) << "scaled now: the frame";
    EXPECT_NE(frame.pixels, lent.pixels);
    lent.pixels[0] = 0x00FF00; // still the holder's memory, shown no more
    const Picture p = Read();
    ASSERT_EQ(std::pair(p.width, p.height), std::pair(480, 640));
    EXPECT_EQ(p.At(1, 1), 0xF7941Eu) << "the last frame, enlarged";
    EXPECT_EQ(p.At(2 * 30 + 1, 2 * 100 + 1), 0x0000FFu);
    lent = {};
}

// Bars of a window of another shape come from the server: covered and uncovered,
// they are filled again, and so is the screen between them.
TEST_P(XlibHostPictureTest, AnExposedBarIsFilledAgain)
{
    OpenHost(240, 320, 1.0);
    PresentFrame();
    XMoveResizeWindow(m_view, m_host->WindowId(), 0, 0, 600, 320);
    XSync(m_view, False);
    EXPECT_FALSE(NextEvent(milliseconds(100)));
    const PixelRect view = m_host->ScreenRect();
    ASSERT_EQ(view, (PixelRect{180, 0, 240, 320}));
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(m_view, DefaultScreen(m_view));
    ::Window cover = XCreateWindow(m_view, DefaultRootWindow(m_view), 100, 10, 200, 100, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(m_view, cover);
    XSync(m_view, False);
    XDestroyWindow(m_view, cover);
    XSync(m_view, False);
    EXPECT_FALSE(NextEvent(milliseconds(100)));
    const Picture p = Read();
    for (int x : {0, 100, 150, 179, 420, 599})
        EXPECT_EQ(p.At(x, 50), BACKGROUND) << "the bar at " << x;
    EXPECT_EQ(p.At(view.x, 0), 0xF7941Eu);
    EXPECT_EQ(p.At(view.x + 10, 50), BACKGROUND);
}

// --- Input --------------------------------------------------------------------------

using XlibHostTest = XlibHostFixture;

TEST_F(XlibHostTest, PressesAndReleasesArriveInScreenPixels)
{
    OpenHost(240, 320, 2.0);
    Click(101, 601, true);
    Click(103, 603, false);
    Click(103, 603, true);
    Click(500, 10, false);      // released outside the window
    Click(50, 50, true, 3);     // the right button is no tap
    Click(50, 50, false, 3);
    Tap(XK_Escape);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, HostEvent::Kind::PointerDown);
    EXPECT_EQ(std::pair(events[0].x, events[0].y), std::pair(50, 300));
    EXPECT_EQ(events[1].kind, HostEvent::Kind::PointerUp);
    EXPECT_EQ(std::pair(events[1].x, events[1].y), std::pair(51, 301));
    EXPECT_EQ(events[2].kind, HostEvent::Kind::PointerDown);
    EXPECT_EQ(events[3].kind, HostEvent::Kind::PointerUp);
    EXPECT_EQ(std::pair(events[3].x, events[3].y), std::pair(-1, -1)) << "released where no control is";
    EXPECT_EQ(events[4].kind, HostEvent::Kind::Key);
}

TEST_F(XlibHostTest, KeysBecomeTheDialogsKeys)
{
    OpenHost(240, 320, 1.0);
    struct Case {
        KeySym key;
        KeySym modifier;
        std::optional<HostKey> expected;
    };
    const Case cases[] = {
        {XK_Return, NoSymbol, HostKey::Enter}, {XK_KP_Enter, NoSymbol, HostKey::Enter},
        {XK_Escape, NoSymbol, HostKey::Escape}, {XK_Tab, NoSymbol, HostKey::Tab},
        {XK_Tab, XK_Shift_L, std::nullopt},     {XK_space, NoSymbol, HostKey::Space},
        {XK_a, NoSymbol, std::nullopt},         {XK_Return, XK_Control_L, HostKey::Enter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.key) + std::string(" with ") +
                     (c.modifier ? XKeysymToString(c.modifier) : "nothing"));
        Tap(c.key, c.modifier);
        const auto events = Drain(milliseconds(80));
        if (!c.expected) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, HostEvent::Kind::Key);
        EXPECT_EQ(events[0].key, *c.expected);
    }
}

// A held key repeats on the server: Tab moves on with each repeat, while Enter,
// Escape and Space act once, however long they are held.
TEST_F(XlibHostTest, HeldKeysRepeatOnlyWhereThatMakesSense)
{
    OpenHost(240, 320, 1.0);
    ASSERT_TRUE(XkbSetAutoRepeatRate(m_view, XkbUseCoreKbd, 100, 25)); // fast, so the test is short
    XSync(m_view, False);
    struct Case {
        KeySym key;
        HostKey host;
        bool repeats;
    };
    for (const Case& c : {Case{XK_Tab, HostKey::Tab, true}, Case{XK_Return, HostKey::Enter, false},
                          Case{XK_Escape, HostKey::Escape, false}, Case{XK_space, HostKey::Space, false}}) {
        SCOPED_TRACE(XKeysymToString(c.key));
        Key(c.key, true);
        std::this_thread::sleep_for(milliseconds(400));
        Key(c.key, false);
        const auto events = Drain();
        ASSERT_FALSE(events.empty());
        for (const HostEvent& e : events)
            EXPECT_EQ(e.key, c.host);
        if (c.repeats)
            EXPECT_GT(events.size(), 3u) << "the server did not repeat";
        else
            EXPECT_EQ(events.size(), 1u);
    }
}

// A server that cannot report repeats as such sends a release and a press at the same time.
TEST_F(XlibHostTest, ARepeatAsAReleaseAndPressAtOneTimeIsNoNewPress)
{
    OpenHost(240, 320, 1.0);
    SendKey(XK_Return, KeyPress, 1000);
    SendKey(XK_Return, KeyRelease, 1500);
    SendKey(XK_Return, KeyPress, 1500);
    SendKey(XK_Return, KeyRelease, 1600);
    SendKey(XK_Return, KeyPress, 1700); // let go and pressed again
    const auto events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, HostKey::Enter);
    EXPECT_EQ(events[1].key, HostKey::Enter);
}

TEST_F(XlibHostTest, ClosingTheWindowIsCancel)
{
    OpenHost(240, 320, 1.0);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = m_host->WindowId();
    close.xclient.message_type = XInternAtom(m_view, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(m_view, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_view, m_host->WindowId(), False, NoEventMask, &close);
    XSync(m_view, False);
    auto event = NextEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, HostEvent::Kind::Close);
}

TEST_F(XlibHostTest, TimedWaitEndsWhenTheTimeoutPassesAndNotBefore)
{
    OpenHost(240, 320, 1.0);
    HostEvent event;
    auto start = steady_clock::now();
    EXPECT_FALSE(m_host->WaitEvent(&event, milliseconds(80)));
    auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(80)) << "an early return would spin the modal loop";
    EXPECT_LT(waited, seconds(2));

    EXPECT_FALSE(m_host->WaitEvent(&event, milliseconds(0))) << "a zero timeout only looks";
    Tap(XK_Return);
    EXPECT_TRUE(m_host->WaitEvent(&event, milliseconds(0))) << "and finds what is there";

    // Without a timeout the wait lasts until input comes.
    ChildProcess typist;
    ASSERT_TRUE(typist.Start({"xdotool", "sleep", "0.05", "key", "space"}));
    ASSERT_TRUE(m_host->WaitEvent(&event, std::nullopt));
    EXPECT_EQ(event.key, HostKey::Space);
    EXPECT_EQ(typist.Wait(seconds(5)), 0);
}

TEST_F(XlibHostTest, BusyCursorIsShownAndTakenAway)
{
    OpenHost(240, 320, 1.0);
    m_host->SetBusyCursor(true);
    EXPECT_TRUE(m_host->BusyCursorShown());
    m_host->SetBusyCursor(false);
    EXPECT_FALSE(m_host->BusyCursorShown());
    EXPECT_FALSE(NextEvent(milliseconds(20))) << "the server accepted both";
}

// --- Window properties ----------------------------------------------------------------

TEST_F(XlibHostTest, TheWindowTellsTheManagerItsNameClassIconAndSize)
{
    const std::uint8_t rgb[2 * 3 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    WindowOptions options;
    options.screenWidth = 240;
    options.screenHeight = 320;
    options.scale = 1.0;
    options.title = "Kelvane \xE2\x80\x93 Stra\xC3\x9F" "e";
    options.icon = {rgb, 3, 2};
    OpenHost(options);
    EXPECT_EQ(Text("_NET_WM_NAME"), options.title);
    EXPECT_EQ(Text("WM_NAME"), options.title);
    EXPECT_EQ(Text("WM_CLASS"), std::string("kelvane\0Kelvane\0", 16));
    const std::vector<long> icon = Cardinals("_NET_WM_ICON", XA_CARDINAL);
    ASSERT_EQ(icon.size(), 2u + 6u);
    EXPECT_EQ(icon[0], 3);
    EXPECT_EQ(icon[1], 2);
    EXPECT_EQ(static_cast<unsigned long>(icon[2]) & 0xFFFFFFFFul, 0xFFFF0000ul) << "opaque red";
    EXPECT_EQ(static_cast<unsigned long>(icon[7]) & 0xFFFFFFFFul, 0xFF070809ul);
    const std::vector<long> protocols = Cardinals("WM_PROTOCOLS", XA_ATOM);
    EXPECT_NE(std::find(protocols.begin(), protocols.end(),
                        static_cast<long>(XInternAtom(m_view, "WM_DELETE_WINDOW", False))),
              protocols.end());
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(m_view, m_host->WindowId(), &hints, &supplied));
    // Opened at the screen's size, and the user and the manager may size it (down to a quarter).
    EXPECT_TRUE(hints.flags & PSize);
    EXPECT_EQ(std::pair(hints.width, hints.height), std::pair(240, 320));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(std::pair(hints.min_width, hints.min_height), std::pair(60, 80));
    EXPECT_FALSE(hints.flags & PMaxSize) << hints.max_width << "x" << hints.max_height;
    EXPECT_TRUE(Cardinals("_NET_WM_STATE", XA_ATOM).empty()) << "a desktop window is not full screen";
}

TEST_F(XlibHostTest, AKioskWindowAsksForNoDecorationsAndFullScreen)
{
    OpenHost(240, 320, 1.0, true);
    const std::vector<long> motif = Cardinals("_MOTIF_WM_HINTS", XInternAtom(m_view, "_MOTIF_WM_HINTS", False));
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0] & 2, 2) << "decorations given";
    EXPECT_EQ(motif[2], 0) << "none";
    const std::vector<long> state = Cardinals("_NET_WM_STATE", XA_ATOM);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0], static_cast<long>(XInternAtom(m_view, "_NET_WM_STATE_FULLSCREEN", False)));
}

TEST_F(XlibHostTest, DesktopWindowIsCentredAndFitsAScreenTallerThanTheDisplay)
{
    WindowOptions options; // 480x800 would not fit the display's 768 rows
    options.screenWidth = 480;
    options.screenHeight = 800;
    OpenHost(options);
    const WindowSize fit = DesktopWindowSize(480, 800, 0, DISPLAY_W, DISPLAY_H, 16, 64);
    EXPECT_EQ(Geometry(), (PixelRect{(DISPLAY_W - fit.w) / 2, (DISPLAY_H - fit.h) / 2, fit.w, fit.h}));
}

// --- Signals ----------------------------------------------------------------------------

TEST_F(XlibHostTest, EndingSignalsEndTheDialogAndAreGivenBackAfterwards)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        {
            XlibHost host;
            std::string error;
            ASSERT_TRUE(host.Open({}, &error)) << error;
            raise(signal);
            HostEvent event;
            ASSERT_TRUE(host.WaitEvent(&event, milliseconds(2000)));
            EXPECT_EQ(event.kind, HostEvent::Kind::Close);
            EXPECT_FALSE(host.WaitEvent(&event, milliseconds(0))) << "one signal, one cancel";
        }
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST_F(XlibHostTest, AHangUpIgnoredFromTheStartStaysIgnored)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old {};
    sigaction(SIGHUP, &ignore, &old);
    {
        XlibHost host;
        std::string error;
        ASSERT_TRUE(host.Open({}, &error)) << error;
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        raise(SIGHUP);
        HostEvent event;
        EXPECT_FALSE(host.WaitEvent(&event, milliseconds(50)));
    }
    sigaction(SIGHUP, &old, nullptr);
}

// --- Without a display, and a display that goes ------------------------------------------

TEST_F(XlibHostTest, WithoutADisplayItSaysWhichOneItWanted)
{
    // A number far above those the tests' servers take (the lowest free one): nobody's.
    setenv("DISPLAY", ":32767", 1);
    XlibHost host;
    std::string error;
    EXPECT_FALSE(host.Open({}, &error));
    EXPECT_NE(error.find("the X display ':32767' that DISPLAY names"), std::string::npos) << error;
    unsetenv("DISPLAY");
    XlibHost none;
    EXPECT_FALSE(none.Open({}, &error));
    EXPECT_NE(error.find("DISPLAY is not set"), std::string::npos) << error;
}

TEST_F(XlibHostTest, ADisplayThatGoesEndsTheWaitAsCancel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int status = 3;
            {
                XlibHost host;
                std::string error;
                if (!host.Open({}, &error))
                    std::_Exit(4);
                StopServer();
                HostEvent event;
                if (host.WaitEvent(&event, seconds(10)) && event.kind == HostEvent::Kind::Close && DisplayLost())
                    status = 7;
                host.Present({m_frame.data(), 0, 0, 0}); // nothing to do, and nothing asked of the server
                host.SetBusyCursor(true);
            }
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(7), "the X display went away");
}

// The server going while the window is torn down: Xlib would wait for its answer for
// ever; the process ends at once instead, as on any loss of the display.
TEST_F(XlibHostTest, ADisplayLostWhileTheWindowClosesEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                XlibHost host;
                std::string error;
                if (!host.Open({}, &error))
                    std::_Exit(3);
                StopServer(); // nothing has noticed yet: the destructor meets the broken connection
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(XlibHostRegistration, ADestroyedHostIsNoLongerTheWindowHost)
{
    {
        XlibHost registered;
        SetWindowHost(&registered);
    }
    EXPECT_EQ(GetWindowHost(), nullptr);
}

} // namespace
