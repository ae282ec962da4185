#pragma once
// The SDL2 window host: shows the emulated screen, scaled on a desktop or
// letterboxed over a kiosk's whole display, turns mouse, touch and keys into the
// few inputs a handheld dialog receives, wakes the modal loop with an SDL timer
// when a window timer is due, and shows the busy cursor. Used from the UI thread.
//
// SIGINT and SIGTERM, and SIGHUP unless ignored from the start (nohup), end the dialog as
// the window's closing does (platform/window/EndingSignals.h); a thread of the host's own
// turns each into SDL's quit, as SDL's wait cannot include the signals' pipe.
#include "platform/display/FramePresenter.h"
#include "platform/display/ScreenPlacement.h"
#include "platform/display/WindowOptions.h"
#include "platform/window/WindowHost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;
union SDL_Event;

class SdlHost final : public IWindowHost {
public:
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Creates the window; false with the reason in *error.
    bool Open(const WindowOptions& options, std::string* error);

    bool WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout) override;

    // Brings the window's framebuffer up to the surface and sends the window system
    // what changed, in one update: the window is never seen half drawn. What changed is
    // found by the rule of every host (platform/display/FramePresenter.h).
    void Present(const SurfaceView& view) override;

    // Scaled and unturned, the frame the presenter scales from. The window's framebuffer
    // itself is SDL's, made again at SDL's will, so it is never lent.
    LentSurface LendSurface(int width, int height, const std::uint32_t* held) override;

    void SetBusyCursor(bool busy) override;

    bool DisplaySize(int* width, int* height) const override;

    // The window's current pixels, 0x00RRGGBB row by row at output resolution (tests).
    bool ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height);
    // Where the emulated screen is drawn in the window's output.
    PixelRect ScreenRect() const;
    SDL_Window* Window() const { return m_window; }

private:
    // What an SDL event means to the dialog; false for the host's own events.
    bool Translate(const SDL_Event& sdlEvent, HostEvent* event);
    // The window's framebuffer, fetched again after a resize: false without one.
    bool FetchSurface();
    // Lets `draw` draw into the framebuffer's pixels and sends the rectangles it returns.
    std::vector<PixelRect> Draw(const std::function<std::vector<PixelRect>(const FrameTarget&)>& draw);
    // After an exposure or a resize: the last frame again.
    void Reshow();
    void SetIcon(const WindowIcon& icon);
    bool StartSignalRelay();
    void StopSignalRelay();

    SDL_Window* m_window = nullptr;
    // The framebuffer last fetched: it stays valid until fetched again, so after a
    // resize it still holds the last frame.
    SDL_Surface* m_surface = nullptr;
    int m_surfaceW = 0;
    int m_surfaceH = 0;
    SDL_Cursor* m_busyCursor = nullptr;
    bool m_sdlStarted = false;
    int m_displayW = 0; // the display the window was opened on
    int m_displayH = 0;
    FramePresenter m_presenter; // the screen's size and turn, and the last frame
    // The window's picture, for a framebuffer whose pixels are not 0x00RRGGBB.
    std::vector<std::uint32_t> m_picture;
    bool m_framebufferCurrent = false; // the framebuffer holds a picture to send again
    std::uint32_t m_wakeEvent = 0;
    std::int32_t m_wakeGeneration = 0;
    bool m_signalsInstalled = false;
    std::thread m_relay;         // turns an ending signal into SDL's quit
    int m_relayStop[2] = {-1, -1}; // written to end the relay
};
