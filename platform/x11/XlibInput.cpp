// The Xlib host's input: X events become the few a handheld dialog receives.
#include "platform/x11/XlibHost.h"

#include "platform/x11/XlibHostParts.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Xlib's names for event types clash with the host's own.
constexpr int X_KEY_PRESS = KeyPress;
constexpr int X_KEY_RELEASE = KeyRelease;
#undef KeyPress
#undef KeyRelease

bool XlibHost::TranslateKey(_XEvent& xEvent, HostEvent* event)
{
    XKeyEvent& key = xEvent.xkey;
    const unsigned code = key.keycode & 0xFF;
    if (xEvent.type == X_KEY_RELEASE) {
        // Where the server cannot tell repeats apart, a held key sends a release and a
        // press together, at the same time: the key is still down.
        if (XEventsQueued(m_display, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(m_display, &next);
            if (next.type == X_KEY_PRESS && next.xkey.keycode == key.keycode && next.xkey.time == key.time)
                return false;
        }
        m_held.reset(code);
        return false;
    }
    const bool repeat = m_held.test(code);
    m_held.set(code);
    // The key's own symbol, whatever the modifiers: no input method, no compose table.
    const KeySym symbol = XLookupKeysym(&key, 0);
    const bool shift = (key.state & ShiftMask) != 0;
    if ((symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_ISO_Enter) && !repeat)
        *event = HostEvent::KeyPress(HostKey::Enter);
    else if (symbol == XK_Escape && !repeat)
        *event = HostEvent::KeyPress(HostKey::Escape);
    else if (symbol == XK_Tab && !shift)
        *event = HostEvent::KeyPress(HostKey::Tab);
    else if (symbol == XK_space && !repeat)
        *event = HostEvent::KeyPress(HostKey::Space);
    else
        return false;
    return true;
}

bool XlibHost::Translate(_XEvent& xEvent, HostEvent* event)
{
    switch (xEvent.type) {
    case ClientMessage:
        if (xEvent.xclient.message_type == m_protocols && xEvent.xclient.format == 32 &&
            static_cast<unsigned long>(xEvent.xclient.data.l[0]) == m_deleteWindow) {
            *event = HostEvent::CloseWindow();
            return true;
        }
        return false;
    case DestroyNotify:
        if (xEvent.xdestroywindow.window != m_window)
            return false;
        m_window = 0; // gone already: nothing to show on or destroy
        DropImage();
        *event = HostEvent::CloseWindow();
        return true;
    case Expose:
        // The server lost part of the window: the last frame again, once the series ends.
        if (xEvent.xexpose.count == 0 && m_imageCurrent && m_image) {
            FillBars();
            Send({0, 0, m_image->width, m_image->height}, true);
            Flush();
        }
        return false;
    case ConfigureNotify: {
        // Only the latest size matters.
        XEvent later;
        while (XCheckTypedWindowEvent(m_display, m_window, ConfigureNotify, &later))
            xEvent = later;
        Resized(xEvent.xconfigure.width, xEvent.xconfigure.height);
        return false;
    }
    case MappingNotify:
        XRefreshKeyboardMapping(&xEvent.xmapping);
        return false;
    case FocusIn:
    case FocusOut:
        m_held.reset(); // a release may have gone to another window meanwhile
        return false;
    case X_KEY_PRESS:
    case X_KEY_RELEASE:
        return TranslateKey(xEvent, event);
    case ButtonPress:
    case ButtonRelease: {
        // Touches arrive here too, as the first button.
        if (xEvent.xbutton.button != Button1)
            return false;
        auto point = WindowToScreen(xEvent.xbutton.x + 0.5, xEvent.xbutton.y + 0.5, m_windowW, m_windowH,
                                    m_presenter.ScreenWidth(), m_presenter.ScreenHeight(), m_presenter.Rotation());
        if (xEvent.type == ButtonPress) {
            if (!point)
                return false; // a press in a bar hits nothing
            *event = HostEvent::PointerDown(point->x, point->y);
            return true;
        }
        // A release in a bar or outside still lets go of a pressed button, at a point no control holds.
        *event = point ? HostEvent::PointerUp(point->x, point->y) : HostEvent::PointerUp(-1, -1);
        return true;
    }
    default:
        return false;
    }
}
