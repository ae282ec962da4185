#pragma once
// The SDL2 host window: shows the emulated screen, turns mouse, touch and keys
// into the few inputs a handheld dialog receives, runs the window timers and
// shows the busy cursor. One host per process, used from the UI thread only.
#include "platform/sdl/ScreenPlacement.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

struct SdlHostOptions {
    int screenWidth = 480;
    int screenHeight = 640;
    double scale = 0;        // desktop window: screen size x scale; 0 fits the desktop
    bool fullScreen = false; // kiosk: borderless over the whole display, screen letterboxed
    std::string title = "Kelvane";
};

enum class HostKey { Enter, Escape, Tab, BackTab, Space };

struct HostEvent {
    enum class Kind {
        Close,     // the window was closed: the dialog's cancel
        MouseDown, // a press (mouse or touch) on the emulated screen
        MouseUp,   // the release; onScreen false when it happened in a bar or outside
        Key,
        Timer,     // a window timer fired; timerId says which
        Repaint,   // the window system lost the window's contents
    };
    Kind kind = Kind::Close;
    ScreenPoint point;
    bool onScreen = true;
    HostKey key = HostKey::Enter;
    unsigned timerId = 0;
};

class SdlHost {
public:
    SdlHost();
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Creates the window; false with the reason in *error.
    bool Open(const SdlHostOptions& options, std::string* error);

    // Shows one frame: the screen-sized block at the top left of a 32-bit
    // 0x00RRGGBB buffer, copied in one piece into a streaming texture and
    // presented whole, so nothing flickers.
    void Present(const std::uint32_t* pixels, int pitchBytes);

    // Presents the last frame again (after the window system lost it).
    void Redraw();

    // The next input or timer event; blocks until there is one.
    HostEvent WaitEvent();
    // The next event when one is waiting.
    std::optional<HostEvent> PollEvent();

    // Window timers: SetTimer replaces a running timer of the same id, so its
    // next tick comes a full period later; at most one tick per timer waits in
    // the queue, as the original coalesced its timer messages.
    void SetTimer(unsigned timerId, unsigned periodMs);
    void KillTimer(unsigned timerId);

    void SetBusyCursor(bool busy);

    // The window's current pixels, 0x00RRGGBB row by row at window resolution (tests).
    bool ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // Where the emulated screen is drawn in the window (tests and diagnostics).
    PixelRect ScreenRect() const;
    SDL_Window* Window() const { return m_window; }

    struct TimerRecord; // one started timer; shared with SDL's timer thread

private:
    std::optional<HostEvent> Translate(const SDL_Event& event);
    void RenderTexture();
    void PresentTexture();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Cursor* m_busyCursor = nullptr;
    bool m_sdlStarted = false;
    std::uint32_t m_timerEvent = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    // Records stay alive until SDL's timer thread has ended: a removed timer's
    // callback may still be running, and its queued event still points here.
    std::list<std::unique_ptr<TimerRecord>> m_timerRecords;
    std::map<unsigned, TimerRecord*> m_activeTimers;
};
