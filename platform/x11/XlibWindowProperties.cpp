// The Xlib host's window properties for the window manager: names, class, hints, size,
// protocols, type, full screen and icon.
#include "platform/x11/XlibHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

Atom Intern(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

void SetCardinals(Display* display, Window window, const char* name, const std::vector<long>& values)
{
    XChangeProperty(display, window, Intern(display, name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void XlibHost::SetProperties(const WindowOptions& options)
{
    Display* d = m_display;
    const Atom utf8 = Intern(d, "UTF8_STRING");
    const auto* title = reinterpret_cast<const unsigned char*>(options.title.c_str());
    const int titleLength = static_cast<int>(options.title.size());
    // WM_NAME is Latin-1 by its definition; a title beyond ASCII goes as UTF-8, which
    // managers that read only WM_NAME mostly take.
    XChangeProperty(d, m_window, XA_WM_NAME, IsAscii(options.title) ? XA_STRING : utf8, 8, PropModeReplace, title,
                    titleLength);
    XChangeProperty(d, m_window, Intern(d, "_NET_WM_NAME"), utf8, 8, PropModeReplace, title, titleLength);
    XChangeProperty(d, m_window, XA_WM_ICON_NAME, IsAscii(options.title) ? XA_STRING : utf8, 8, PropModeReplace,
                    title, titleLength);
    XChangeProperty(d, m_window, Intern(d, "_NET_WM_ICON_NAME"), utf8, 8, PropModeReplace, title, titleLength);

    char className[] = "Kelvane";
    char instanceName[] = "kelvane";
    XClassHint classHint{instanceName, className};
    XSetClassHint(d, m_window, &classHint);

    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(d, m_window, &wmHints);

    // The size and position asked for. A desktop window may be sized by the user and the
    // window manager, down to a quarter of the screen: the screen follows, scaled. A kiosk
    // keeps the display's size.
    XSizeHints sizeHints{};
    sizeHints.flags = PPosition | PSize | PMinSize;
    sizeHints.width = m_windowW;
    sizeHints.height = m_windowH;
    if (options.fullScreen) {
        sizeHints.flags |= USPosition | USSize | PMaxSize;
        sizeHints.min_width = sizeHints.max_width = m_windowW;
        sizeHints.min_height = sizeHints.max_height = m_windowH;
    } else {
        const ShownSize least =
            SmallestWindowSize(RotatedSize(m_presenter.ScreenWidth(), m_presenter.ScreenHeight(), m_presenter.Rotation()).w,
                               RotatedSize(m_presenter.ScreenWidth(), m_presenter.ScreenHeight(), m_presenter.Rotation()).h);
        sizeHints.min_width = least.w;
        sizeHints.min_height = least.h;
    }
    XSetWMNormalHints(d, m_window, &sizeHints);

    m_protocols = Intern(d, "WM_PROTOCOLS");
    m_deleteWindow = Intern(d, "WM_DELETE_WINDOW");
    Atom protocols[] = {m_deleteWindow};
    XSetWMProtocols(d, m_window, protocols, 1);

    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
        XChangeProperty(d, m_window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
        SetCardinals(d, m_window, "_NET_WM_PID", {static_cast<long>(getpid())});
    }
    Atom normal = Intern(d, "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(d, m_window, Intern(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&normal), 1);

    if (options.fullScreen) {
        // Borderless, for a manager that reads the Motif hints; full screen for one that
        // follows the desktop's conventions. Without a manager the window already
        // covers the display.
        long motif[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
        const Atom motifHints = Intern(d, "_MOTIF_WM_HINTS");
        XChangeProperty(d, m_window, motifHints, motifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
        Atom fullScreen = Intern(d, "_NET_WM_STATE_FULLSCREEN");
        XChangeProperty(d, m_window, Intern(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullScreen), 1);
    }

    const WindowIcon& icon = options.icon;
    if (icon.rgb && icon.width > 0 && icon.height > 0) {
        // Width, height, then each pixel as opaque ARGB; a format-32 property is longs.
        std::vector<long> data;
        data.reserve(2 + static_cast<std::size_t>(icon.width) * icon.height);
        data.push_back(icon.width);
        data.push_back(icon.height);
        for (int i = 0; i < icon.width * icon.height; ++i) {
            const std::uint8_t* p = icon.rgb + 3 * static_cast<std::size_t>(i);
            data.push_back(static_cast<long>(0xFF000000ul | p[0] << 16 | p[1] << 8 | p[2]));
        }
        SetCardinals(d, m_window, "_NET_WM_ICON", data);
    }
}
