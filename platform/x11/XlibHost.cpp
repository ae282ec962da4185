#include "platform/x11/XlibHost.h"

#include "platform/window/EndingSignals.h"
#include "platform/x11/DisplayLoss.h"
#include "platform/x11/XlibHostParts.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

// Xlib's names for event types clash with the host's own.
#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t BLACK = 0x000000; // a kiosk's bars
constexpr std::uint32_t DEVICE_BACKGROUND = 0x636363;

// --- Protocol errors -------------------------------------------------------------------
// Xlib's own handler ends the process on any error; one refused request (a shared
// segment a remote server cannot reach, for one) is no reason to.
int g_lastError = 0;
bool g_errorTrapped = false;
bool g_errorReported = false;

int OnXError(Display* display, XErrorEvent* error)
{
    g_lastError = error->error_code;
    if (!g_errorTrapped && !g_errorReported) {
        g_errorReported = true;
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "kelvane: the X server refused a request (%s, request %d)\n", text,
                     static_cast<int>(error->request_code));
    }
    return 0;
}

} // namespace

void TrapXErrors()
{
    g_lastError = 0;
    g_errorTrapped = true;
}

int UntrapXErrors()
{
    g_errorTrapped = false;
    return g_lastError;
}

namespace {

// --- The display ----------------------------------------------------------------------
// The desktop's usable area: the window manager's work area where it says one, the
// whole screen otherwise.
void UsableArea(Display* display, int screen, int* w, int* h)
{
    *w = DisplayWidth(display, screen);
    *h = DisplayHeight(display, screen);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, screen), XInternAtom(display, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count >= 4) {
        const long* area = reinterpret_cast<const long*>(data);
        if (area[2] > 0 && area[3] > 0) {
            *w = static_cast<int>(area[2]);
            *h = static_cast<int>(area[3]);
        }
    }
    if (data)
        XFree(data);
}

// A visual whose pixels are 0x00RRGGBB in 32 bits, as the surface's are.
bool FindVisual(Display* display, int screen, Visual** visual, int* depth)
{
    auto fits = [](const Visual* v) {
        return v && v->c_class == TrueColor && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 &&
               v->blue_mask == 0xFF;
    };
    if (fits(DefaultVisual(display, screen)) && DefaultDepth(display, screen) >= 24) {
        *visual = DefaultVisual(display, screen);
        *depth = DefaultDepth(display, screen);
        return true;
    }
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, 24, TrueColor, &info) && fits(info.visual)) {
        *visual = info.visual;
        *depth = 24;
        return true;
    }
    return false;
}

} // namespace

XlibHost::XlibHost() = default;

XlibHost::~XlibHost()
{
    if (GetWindowHost() == this)
        SetWindowHost(nullptr);
    if (m_signalsInstalled)
        RemoveEndingSignals();
    if (!m_display)
        return;
    if (DisplayLost()) {
        // Nothing of the window system answers any more, so nothing is asked of it; what
        // this side of the connection holds (the frame, the graphics context) is still
        // ours to free, and both calls stay on this side.
        DropImage();
        if (m_gc)
            XFreeGC(m_display, m_gc);
        return;
    }
    MarkWindowClosing();
    DropImage();
    if (m_busyCursor)
        XFreeCursor(m_display, m_busyCursor);
    if (m_gc)
        XFreeGC(m_display, m_gc);
    if (m_window)
        XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

bool XlibHost::Open(const WindowOptions& options, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        return false;
    };
    if (m_window)
        return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return fail("no display to show the dashboard on (DISPLAY is not set)");
    m_display = XOpenDisplay(name);
    if (!m_display)
        return fail(std::string("cannot reach the X display '") + name + "' that DISPLAY names");
    WatchDisplayLoss(m_display);
    XSetErrorHandler(OnXError);
    m_signalsInstalled = InstallEndingSignals();

    const int screen = DefaultScreen(m_display);
    Visual* visual = nullptr;
    int depth = 0;
    if (!FindVisual(m_display, screen, &visual, &depth))
        return fail("the X display has no 24-bit true-colour visual "
                    "(SDL_VIDEODRIVER=x11 shows the dashboard through SDL, which converts the pixels)");
    // A desktop window sized to another shape shows its bars in the dashboard's background.
    m_barColour = options.fullScreen ? BLACK : DEVICE_BACKGROUND;
    m_presenter.Configure(options.screenWidth, options.screenHeight, options.rotation, m_barColour,
                          DEVICE_BACKGROUND);
    const ShownSize shown = RotatedSize(options.screenWidth, options.screenHeight, m_presenter.Rotation());

    const int displayW = DisplayWidth(m_display, screen);
    const int displayH = DisplayHeight(m_display, screen);
    m_displayW = displayW;
    m_displayH = displayH;
    int x = 0;
    int y = 0;
    int w = displayW;
    int h = displayH;
    if (!options.fullScreen) {
        int usableW = 0;
        int usableH = 0;
        UsableArea(m_display, screen, &usableW, &usableH);
        const WindowSize size = DesktopWindowSize(shown.w, shown.h, options.scale, usableW, usableH,
                                                  WINDOW_FRAME_ALLOWANCE_W, WINDOW_FRAME_ALLOWANCE_H);
        w = std::max(1, size.w);
        h = std::max(1, size.h);
        x = std::max(0, (displayW - w) / 2);
        y = std::max(0, (displayH - h) / 2);
    }

    const Window root = RootWindow(m_display, screen);
    XSetWindowAttributes attributes{};
    // No background: the server does not clear what the next put covers anyway.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = visual == DefaultVisual(m_display, screen) ? DefaultColormap(m_display, screen)
                                                                     : XCreateColormap(m_display, root, visual, AllocNone);
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            StructureNotifyMask | FocusChangeMask;
    m_window = XCreateWindow(m_display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, depth,
                             InputOutput, visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                             &attributes);
    if (!m_window)
        return fail("cannot create the window");
    m_windowW = w;
    m_windowH = h;

    XGCValues values{};
    values.graphics_exposures = False;
    values.foreground = m_barColour; // the visual's pixels are 0x00RRGGBB
    m_gc = XCreateGC(m_display, m_window, GCGraphicsExposures | GCForeground, &values);
    SetProperties(options);
    // Held keys repeat as presses alone, with no release between (where the server can).
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(m_display, True, &detectable);

    if (!MakeImage())
        return fail("cannot make the window's image");
    // Until the first frame arrives the window shows the device's background.
    const std::vector<PixelRect> whole = m_presenter.Redraw(Target());
    XMapWindow(m_display, m_window);
    FillBars();
    SendAll(whole);
    if (DisplayLost())
        return fail("the X display went away");
    return true;
}

PixelRect XlibHost::PicturePlace() const
{
    // Never empty, so a window made tiny gets a picture again when it grows.
    PixelRect at = m_presenter.ScreenRect(m_windowW, m_windowH);
    at.w = std::max(1, at.w);
    at.h = std::max(1, at.h);
    return at;
}

PixelRect XlibHost::ScreenRect() const
{
    return m_presenter.ScreenRect(m_windowW, m_windowH);
}

void XlibHost::SendAll(const std::vector<PixelRect>& rects)
{
    if (rects.empty())
        return;
    for (std::size_t i = 0; i < rects.size(); ++i)
        Send(rects[i], i + 1 == rects.size());
    Flush();
    m_imageCurrent = true;
}

void XlibHost::Present(const SurfaceView& view)
{
    if (DisplayLost() || !m_image)
        return;
    if (view.pixels && view.width > 0 && view.height > 0) {
        // A screen of another size has another place in the window, drawn whole anyway.
        m_presenter.Resize(view.width, view.height);
        if (PicturePlace() != m_imageAt) {
            if (PicturePlace().w != m_image->width || PicturePlace().h != m_image->height) {
                if (!MakeImage())
                    return;
            }
            m_imageAt = PicturePlace();
            FillBars();
        }
    }
    AwaitPuts(); // the presenter may draw into the image
    SendAll(m_presenter.Present(view, Target()));
}

void XlibHost::Resized(int width, int height)
{
    if (!m_window || DisplayLost() || (width == m_windowW && height == m_windowH) || width <= 0 || height <= 0)
        return;
    m_windowW = width;
    m_windowH = height;
    const PixelRect at = PicturePlace();
    if (m_image && at.w == m_image->width && at.h == m_image->height) {
        // The picture keeps its size: only its place and the bars around it change.
        m_imageAt = at;
        FillBars();
        if (m_imageCurrent)
            SendAll({{0, 0, at.w, at.h}});
        else
            Flush();
        return;
    }
    // Shown pixel for pixel, the image is the only copy of the last frame: keep it.
    if (m_image)
        m_presenter.Keep(Target());
    if (!MakeImage())
        return;
    FillBars();
    SendAll(m_presenter.Redraw(Target()));
}

bool XlibHost::WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = timeout ? Clock::now() + *timeout : Clock::time_point::max();
    // The pipe is read on the way in and then only when the wait saw it ready.
    bool lookForSignal = true;
    for (;;) {
        // The display gone, the window gone or an ending signal: the dialog's cancel.
        if (!m_display || !m_window || DisplayLost() || (m_signalsInstalled && lookForSignal && TakeEndingSignal())) {
            *event = HostEvent::CloseWindow();
            return true;
        }
        // What Xlib has read already first; XPending sends what is queued and reads what came.
        while (XPending(m_display) > 0 && !DisplayLost()) {
            XEvent xEvent;
            XNextEvent(m_display, &xEvent);
            if (Translate(xEvent, event))
                return true;
        }
        if (DisplayLost())
            continue;
        int waitMs = -1;
        if (timeout) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            // Rounded up: waking a little before the deadline would only wait again.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            waitMs = static_cast<int>(std::min<long long>(ms, INT_MAX));
        }
        const int signalFd = m_signalsInstalled ? EndingSignalFd() : -1;
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {signalFd, POLLIN, 0}};
        const int count = signalFd >= 0 ? 2 : 1;
        const int ready = poll(fds, static_cast<nfds_t>(count), waitMs);
        if (ready < 0 && errno != EINTR) {
            *event = HostEvent::CloseWindow(); // the wait itself failed: end rather than spin
            return true;
        }
        // Nothing came and the time is up: nothing to read either (the next wait starts
        // with what may have come meanwhile).
        if (ready == 0 && timeout && Clock::now() >= deadline)
            return false;
        lookForSignal = ready < 0 || (count == 2 && fds[1].revents != 0);
    }
}

bool XlibHost::DisplaySize(int* width, int* height) const
{
    if (m_displayW <= 0 || m_displayH <= 0)
        return false;
    *width = m_displayW;
    *height = m_displayH;
    return true;
}

void XlibHost::SetBusyCursor(bool busy)
{
    if (!m_display || !m_window || DisplayLost() || busy == m_busy)
        return;
    if (busy && !m_busyCursor)
        m_busyCursor = XCreateFontCursor(m_display, XC_watch);
    if (busy && m_busyCursor)
        XDefineCursor(m_display, m_window, m_busyCursor);
    else
        XUndefineCursor(m_display, m_window);
    m_busy = busy;
    XFlush(m_display);
}
