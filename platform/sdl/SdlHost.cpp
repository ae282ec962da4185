#include "platform/sdl/SdlHost.h"

#include "platform/window/EndingSignals.h"
#include "platform/x11/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#undef KeyPress // Xlib's, through SDL_syswm.h: HostEvent has its own

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The dashboard's background, which a desktop window's bars are in (a kiosk's are black).
constexpr std::uint32_t DEVICE_BACKGROUND = 0x636363;

std::atomic<Uint32> g_wakeEventType{0};

// Runs on SDL's timer thread, once: posts the wake-up that ends a timed wait.
// It carries only the wait's number, so a late one for an ended wait is harmless.
Uint32 PostWake(Uint32 /*interval*/, void* param)
{
    SDL_Event event{};
    event.type = g_wakeEventType.load();
    event.user.code = static_cast<Sint32>(reinterpret_cast<std::intptr_t>(param));
    SDL_PushEvent(&event);
    return 0;
}

// SDL falls back to a driver that shows nothing when no display can be reached; the
// dashboard would then run unseen. Such a driver serves only when the user asked for one.
// After the X display is lost, the quit that ends the dialog's wait.
void QueueQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Watches the window's display when it is on X11 (other video drivers have no such exit).
void WatchWindowDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        WatchDisplayLoss(info.info.x11.display, QueueQuit);
}

// libwayland finds its server by WAYLAND_DISPLAY as a socket path, or by a name in
// XDG_RUNTIME_DIR; with neither it can reach none, and says so on stderr itself before SDL
// goes on to the next driver. Where no driver was asked for, SDL is then given every driver
// it has but Wayland, so the start's only word about a missing display is the program's.
void PassOverAWaylandThatCannotBeReached()
{
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return;
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    if ((socket && socket[0] == '/') || (runtime && runtime[0] == '/'))
        return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name && std::strcmp(name, "wayland") != 0)
            drivers += (drivers.empty() ? "" : ",") + std::string(name);
    }
    if (!drivers.empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

bool RunsUnseen()
{
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

// SDL's wait cannot include a descriptor of ours: this thread waits on the ending
// signals' pipe and posts SDL's quit, the dialog's cancel, for the signals that came.
bool SdlHost::StartSignalRelay()
{
    if (pipe2(m_relayStop, O_CLOEXEC) != 0) {
        m_relayStop[0] = m_relayStop[1] = -1;
        return false;
    }
    const int signalFd = EndingSignalFd();
    const int stopFd = m_relayStop[0];
    m_relay = std::thread([signalFd, stopFd] {
        for (;;) {
            pollfd fds[2] = {{signalFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (TakeEndingSignal()) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        }
    });
    return true;
}

void SdlHost::StopSignalRelay()
{
    if (m_relay.joinable()) {
        const char byte = 1;
        ssize_t ignored = write(m_relayStop[1], &byte, 1);
        (void)ignored;
        m_relay.join();
    }
    for (int& fd : m_relayStop) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

SdlHost::SdlHost() = default;

SdlHost::~SdlHost()
{
    if (GetWindowHost() == this)
        SetWindowHost(nullptr);
    // The signals go back first: nothing is posted to SDL once it is asked no more.
    StopSignalRelay();
    if (m_signalsInstalled)
        RemoveEndingSignals();
    if (DisplayLost())
        return; // nothing of the window system answers any more: the process end frees it
    MarkWindowClosing();
    if (m_busyCursor)
        SDL_FreeCursor(m_busyCursor);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_sdlStarted)
        SDL_Quit();
}

bool SdlHost::Open(const WindowOptions& options, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + SDL_GetError();
        return false;
    };
    if (m_window)
        return true;
    // The dialog reads keys, never text, so the input method SDL opens on X needs no
    // compose table: Xlib would otherwise parse the locale's whole one (about 0.5 MB
    // of heap and most of the start-up's CPU). A table the user names is still read.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    PassOverAWaylandThatCannotBeReached();
    // The ending signals are the host's, by the same rule as the other hosts', not SDL's.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        return fail("cannot start SDL video");
    m_sdlStarted = true;
    if (RunsUnseen()) {
        if (error)
            *error = "no display to show the dashboard on (is DISPLAY or WAYLAND_DISPLAY set?); "
                     "SDL_VIDEODRIVER=offscreen runs it unseen";
        return false;
    }
    m_signalsInstalled = InstallEndingSignals();
    if (m_signalsInstalled && !StartSignalRelay()) {
        RemoveEndingSignals(); // no one would hear them: left at their defaults
        m_signalsInstalled = false;
    }
    if (g_wakeEventType.load() == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1))
            return fail("no SDL user event left for the timer");
        g_wakeEventType = type;
    }
    m_wakeEvent = g_wakeEventType.load();
    // A desktop window sized to another shape shows its bars in the dashboard's background.
    m_presenter.Configure(options.screenWidth, options.screenHeight, options.rotation,
                          options.fullScreen ? 0x000000 : DEVICE_BACKGROUND, DEVICE_BACKGROUND);
    const ShownSize shown = RotatedSize(options.screenWidth, options.screenHeight, m_presenter.Rotation());
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(0, &display) == 0) {
        m_displayW = display.w;
        m_displayH = display.h;
    }

    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int w = 0;
    int h = 0;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullScreen) {
        // Without a window manager a desktop-fullscreen window keeps its requested
        // size, so cover the display's bounds with a borderless window instead.
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(0, &bounds) != 0)
            return fail("cannot read the display's bounds");
        x = bounds.x;
        y = bounds.y;
        w = bounds.w;
        h = bounds.h;
        flags |= SDL_WINDOW_BORDERLESS;
    } else {
        SDL_Rect usable{};
        int usableW = 0;
        int usableH = 0;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            usableW = usable.w;
            usableH = usable.h;
        }
        WindowSize size = DesktopWindowSize(shown.w, shown.h, options.scale, usableW, usableH,
                                            WINDOW_FRAME_ALLOWANCE_W, WINDOW_FRAME_ALLOWANCE_H);
        w = size.w;
        h = size.h;
        // The user and the window manager may size it; the screen follows, scaled.
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // One frame a second needs no GPU: the window's own framebuffer (shared memory
    // with the X server) keeps the GL stack (about 90 MB resident under Mesa) out of
    // the process. SDL_FRAMEBUFFER_ACCELERATION in the environment still chooses otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    m_window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (!m_window)
        return fail("cannot create the window");
    WatchWindowDisplay(m_window);
    if (!options.fullScreen) {
        const ShownSize least = SmallestWindowSize(shown.w, shown.h);
        SDL_SetWindowMinimumSize(m_window, least.w, least.h);
    }
    SetIcon(options.icon);
    if (!FetchSurface())
        return fail("cannot reach the window's framebuffer");
    m_busyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT); // null: no busy cursor on this display

    // Until the first frame arrives the window shows the device's background.
    Draw([this](const FrameTarget& target) { return m_presenter.Redraw(target); });
    return true;
}

void SdlHost::SetIcon(const WindowIcon& icon)
{
    if (!icon.rgb || icon.width <= 0 || icon.height <= 0)
        return;
    // SDL copies the pixels (as _NET_WM_ICON on X11); a window left without an icon still works.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgb), icon.width,
                                                              icon.height, 24, icon.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface)
        return;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

bool SdlHost::FetchSurface()
{
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (surface != m_surface || (surface && (surface->w != m_surfaceW || surface->h != m_surfaceH)))
        m_presenter.Invalidate(); // a new framebuffer holds nothing yet
    m_surface = surface;
    m_surfaceW = surface ? surface->w : 0;
    m_surfaceH = surface ? surface->h : 0;
    return surface != nullptr;
}

std::vector<PixelRect> SdlHost::Draw(const std::function<std::vector<PixelRect>(const FrameTarget&)>& draw)
{
    if (!m_surface || (SDL_MUSTLOCK(m_surface) && SDL_LockSurface(m_surface) != 0))
        return {};
    const int w = m_surface->w;
    const int h = m_surface->h;
    // The presenter's pixels are the framebuffer's own where it has their format; in any
    // other, a picture of our own that what changed is converted from.
    const bool own = m_surface->format->format != SDL_PIXELFORMAT_RGB888;
    FrameTarget target{static_cast<std::uint32_t*>(m_surface->pixels), w, h, m_surface->pitch / 4};
    if (own) {
        m_picture.resize(static_cast<std::size_t>(w) * h);
        target = {m_picture.data(), w, h, w};
    }
    std::vector<PixelRect> rects = draw(target);
    std::vector<SDL_Rect> sent;
    for (const PixelRect& r : rects) {
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(w, r.x + r.w), y1 = std::min(h, r.y + r.h);
        if (x1 <= x0 || y1 <= y0)
            continue;
        if (own)
            SDL_ConvertPixels(x1 - x0, y1 - y0, SDL_PIXELFORMAT_RGB888,
                              m_picture.data() + static_cast<std::size_t>(y0) * w + x0, w * 4,
                              m_surface->format->format,
                              static_cast<std::uint8_t*>(m_surface->pixels) + static_cast<std::size_t>(y0) * m_surface->pitch +
                                  static_cast<std::size_t>(x0) * m_surface->format->BytesPerPixel,
                              m_surface->pitch);
        sent.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    if (SDL_MUSTLOCK(m_surface))
        SDL_UnlockSurface(m_surface);
    if (!sent.empty()) {
        m_framebufferCurrent = true;
        SDL_UpdateWindowSurfaceRects(m_window, sent.data(), static_cast<int>(sent.size()));
    }
    return rects;
}

void SdlHost::Present(const SurfaceView& view)
{
    if (DisplayLost() || !m_window || !FetchSurface())
        return;
    Draw([&](const FrameTarget& target) { return m_presenter.Present(view, target); });
}

LentSurface SdlHost::LendSurface(int width, int height, const std::uint32_t* held)
{
    if (!m_window || DisplayLost() || !m_surface)
        return {};
    return m_presenter.LendFrame(width, height, m_surfaceW, m_surfaceH, held);
}

void SdlHost::Reshow()
{
    if (!m_surface || !m_framebufferCurrent)
        return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(m_window, &w, &h);
    if (w == m_surfaceW && h == m_surfaceH && SDL_UpdateWindowSurface(m_window) == 0)
        return;
    // Resized: the old framebuffer is still there until fetched again; shown pixel for
    // pixel, it is the only copy of the last frame, so it is kept first.
    Draw([this](const FrameTarget& target) {
        m_presenter.Keep(target);
        return std::vector<PixelRect>();
    });
    if (!FetchSurface())
        return;
    Draw([this](const FrameTarget& target) { return m_presenter.Redraw(target); });
}

PixelRect SdlHost::ScreenRect() const
{
    int w = 0;
    int h = 0;
    if (m_window)
        SDL_GetWindowSizeInPixels(m_window, &w, &h);
    return m_presenter.ScreenRect(w, h);
}

bool SdlHost::Translate(const SDL_Event& sdlEvent, HostEvent* event)
{
    switch (sdlEvent.type) {
    case SDL_QUIT:
        *event = HostEvent::CloseWindow();
        return true;
    case SDL_WINDOWEVENT:
        if (sdlEvent.window.event == SDL_WINDOWEVENT_CLOSE) {
            *event = HostEvent::CloseWindow();
            return true;
        }
        if (sdlEvent.window.event == SDL_WINDOWEVENT_EXPOSED || sdlEvent.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Reshow(); // the window system lost the contents: show the last frame again
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches arrive here too, as mouse events.
        if (sdlEvent.button.button != SDL_BUTTON_LEFT)
            return false;
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        auto point =
            WindowToScreen(sdlEvent.button.x + 0.5, sdlEvent.button.y + 0.5, w, h, m_presenter.ScreenWidth(),
                           m_presenter.ScreenHeight(), m_presenter.Rotation());
        if (sdlEvent.type == SDL_MOUSEBUTTONDOWN) {
            if (!point)
                return false; // a press in a bar hits nothing
            *event = HostEvent::PointerDown(point->x, point->y);
            return true;
        }
        // A release in a bar still lets go of a pressed button, at a point no control holds.
        *event = point ? HostEvent::PointerUp(point->x, point->y) : HostEvent::PointerUp(-1, -1);
        return true;
    }
    case SDL_KEYDOWN: {
        SDL_Keycode key = sdlEvent.key.keysym.sym;
        bool repeat = sdlEvent.key.repeat != 0;
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2) && !repeat)
            *event = HostEvent::KeyPress(HostKey::Enter);
        else if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !repeat)
            *event = HostEvent::KeyPress(HostKey::Escape);
        else if (key == SDLK_TAB && !(sdlEvent.key.keysym.mod & KMOD_SHIFT))
            *event = HostEvent::KeyPress(HostKey::Tab);
        else if (key == SDLK_SPACE && !repeat)
            *event = HostEvent::KeyPress(HostKey::Space);
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

bool SdlHost::WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout)
{
    if (DisplayLost()) {
        // The dialog ends; SDL is not asked again (see DisplayLoss.h).
        *event = HostEvent::CloseWindow();
        return true;
    }
    SDL_TimerID wake = 0;
    std::int32_t generation = ++m_wakeGeneration;
    if (timeout) {
        if (timeout->count() <= 0) {
            SDL_Event sdlEvent;
            while (SDL_PollEvent(&sdlEvent)) {
                if (Translate(sdlEvent, event))
                    return true;
            }
            return false;
        }
        Uint32 ms = timeout->count() > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<Uint32>(timeout->count());
        wake = SDL_AddTimer(ms, PostWake, reinterpret_cast<void*>(static_cast<std::intptr_t>(generation)));
        if (wake == 0) {
            // No timer thread: wait in SDL itself rather than sleep through the tick.
            SDL_Event sdlEvent;
            auto until = SDL_GetTicks64() + ms;
            for (;;) {
                Uint64 now = SDL_GetTicks64();
                if (now >= until)
                    return false;
                if (SDL_WaitEventTimeout(&sdlEvent, static_cast<int>(until - now)) && Translate(sdlEvent, event))
                    return true;
            }
        }
    }
    for (;;) {
        SDL_Event sdlEvent;
        if (!SDL_WaitEvent(&sdlEvent)) {
            // The event system failed: end the dialog rather than spin.
            if (wake)
                SDL_RemoveTimer(wake);
            *event = HostEvent::CloseWindow();
            return true;
        }
        if (m_wakeEvent != 0 && sdlEvent.type == m_wakeEvent) {
            if (sdlEvent.user.code == generation)
                return false; // the timeout passed
            continue;         // a late wake-up of an earlier wait
        }
        if (Translate(sdlEvent, event)) {
            if (wake)
                SDL_RemoveTimer(wake);
            return true;
        }
    }
}

bool SdlHost::DisplaySize(int* width, int* height) const
{
    if (m_displayW <= 0 || m_displayH <= 0)
        return false;
    *width = m_displayW;
    *height = m_displayH;
    return true;
}

void SdlHost::SetBusyCursor(bool busy)
{
    if (DisplayLost())
        return;
    if (busy && m_busyCursor)
        SDL_SetCursor(m_busyCursor);
    else
        SDL_SetCursor(SDL_GetDefaultCursor());
}

bool SdlHost::ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    if (DisplayLost() || !m_window)
        return false;
    Reshow(); // after a resize the framebuffer is fetched again and drawn whole
    if (!FetchSurface())
        return false;
    width = m_surface->w;
    height = m_surface->h;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    return SDL_ConvertPixels(width, height, m_surface->format->format, m_surface->pixels, m_surface->pitch,
                             SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) == 0;
}
