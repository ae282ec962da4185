#pragma once
// What a window system must provide for the window model (the dialog, its controls,
// messages and timers live in the model; the host is the screen and the input devices).
//
// How the modal run uses a host (CDialog::DoModal):
//   1. The dialog is created at the emulated screen's origin, its controls from the
//      template, and WM_INITDIALOG runs.
//   2. Loop until the dialog has ended:
//        - dispatch every queued message; then post WM_TIMER for each window timer that
//          is due on the model's clock (WindowClock.h); then, with nothing else queued,
//          paint an invalidated window (WM_PAINT, the owner-drawn controls on top) into
//          the window surface and hand it to Present();
//        - ask the host for the next input event with WaitEvent(timeout), timeout being
//          the time until the next window timer is due (no timer running: nullopt);
//          translate the event (pointer, key, close) into the dialog's messages.
//   3. WM_DESTROY runs, the window is gone, DoModal returns IDOK or IDCANCEL.
//
// Timers belong to the model: SetTimer/KillTimer start and stop them with their
// period, measured on the model's clock, so a timer restarted by a screen switch fires
// a full period after the restart. The host's only duty for timers is to return from
// WaitEvent when the timeout has passed (returning a little late is harmless, early is
// allowed too: the model waits again for what remains). Each WaitEvent is told how long
// it may wait, so a host keeps no wake-up of its own from one wait to the next.
//
// Everything runs on the thread that runs the modal loop.
#include "platform/window/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

enum class HostKey {
    Enter,  // the OK command
    Escape, // the cancel command
    Tab,    // focus to the next enabled control
    Space,  // toggles a focused check box that is visible
};

struct HostEvent {
    enum class Kind {
        PointerDown, // x, y in emulated screen pixels
        PointerUp,   // x, y in emulated screen pixels
        Key,         // key pressed
        Close,       // the user closed the window: the cancel command
    };
    Kind kind = Kind::Close;
    int x = 0;
    int y = 0;
    HostKey key = HostKey::Enter;

    static HostEvent PointerDown(int px, int py) { return {Kind::PointerDown, px, py, HostKey::Enter}; }
    static HostEvent PointerUp(int px, int py) { return {Kind::PointerUp, px, py, HostKey::Enter}; }
    static HostEvent KeyPress(HostKey k) { return {Kind::Key, 0, 0, k}; }
    static HostEvent CloseWindow() { return {Kind::Close, 0, 0, HostKey::Enter}; }
};

// The window surface handed to Present: the emulated screen's pixels, row by row,
// each pixel 0x00RRGGBB (SDL_PIXELFORMAT_XRGB8888), `stride` pixels from one row to
// the next. Valid only during the call.
//
// `changed` lists what the paint touched, so a host can show only that:
//   - empty: the whole surface may have changed or nobody knows (the first Present,
//     a new size, a host just installed); show it whole, or compare it with what is
//     shown, as a host sees fit.
//   - otherwise: rectangles in surface pixels (left, top inclusive; right, bottom
//     exclusive), each non-empty and inside (0, 0, width, height), none overlapping
//     another. Every pixel that differs from the surface of the previous Present to
//     this host lies in one of them; they may cover unchanged pixels too. Pixels
//     outside them are the same as at the previous Present.
struct SurfaceView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::span<const RECT> changed{};
};

// Memory a host lends the dialog to paint its surface in: the host's own picture of the
// screen, so that what is painted is what the host shows, with nothing copied between.
// `pixels` holds width x height pixels, rows width apart; null: nothing lent. `keeper`
// holds the memory alive while the surface is painted in.
struct LentSurface {
    std::uint32_t* pixels = nullptr;
    std::shared_ptr<void> keeper;
};

class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    // Blocks until an input event arrives (true, *event filled) or `timeout` has passed
    // (false). nullopt waits without limit. Events that carry nothing for the model
    // (window exposure, focus, motion) are the host's own business: it handles them
    // (an exposure re-presents the last surface) and keeps waiting.
    virtual bool WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout) = 0;

    // Shows the painted window surface, in one block. The dialog's window rectangle on
    // the emulated screen is (0, 0, view.width, view.height) after SetFullScreen.
    virtual void Present(const SurfaceView& view) = 0;

    // Lends the picture the host shows a screen of width x height from, where it shows it
    // pixel for pixel, unturned, in rows width apart; nothing otherwise (scaled, turned,
    // converted, another size, or lent to another surface: `held` is what the caller's
    // surface lies over now, null for none of the host's). Asked before each paint; first
    // the host waits until the window system has read what was sent from it, so it may be
    // painted in. Lent memory stays valid while its keeper is held, but is shown only as
    // long as the host lends it again: a paint it is not lent to paints a surface of its own.
    virtual LentSurface LendSurface(int width, int height, const std::uint32_t* held)
    {
        (void)width;
        (void)height;
        (void)held;
        return {};
    }

    // Shows (true) or hides (false) the busy cursor.
    virtual void SetBusyCursor(bool busy) = 0;

    // The whole display's size in its pixels (what a full-screen window covers), or
    // false where the host cannot tell.
    virtual bool DisplaySize(int* width, int* height) const
    {
        (void)width;
        (void)height;
        return false;
    }
};

// The host of this process. Without one there is no display: a modal run fails at
// once (DoModal returns -1, no window is created). Unit tests either install a host
// (tests/support/ScriptedHost.h) or drive a dialog created with CDialog::Create by hand; the model
// records the busy cursor and the painted surface either way.
IWindowHost* GetWindowHost();
void SetWindowHost(IWindowHost* host);
