#include "platform/sdl/SdlHost.h"

#include <SDL.h>

#include <atomic>
#include <vector>

struct SdlHost::TimerRecord {
    unsigned id = 0;
    std::uint32_t eventType = 0;
    SDL_TimerID sdlTimer = 0;
    std::atomic<bool> pending{false};
};

namespace {

// Runs on SDL's timer thread: only the atomic flag and SDL_PushEvent are safe here.
Uint32 PostTick(Uint32 interval, void* param)
{
    auto* record = static_cast<SdlHost::TimerRecord*>(param);
    bool expected = false;
    if (record->pending.compare_exchange_strong(expected, true)) {
        SDL_Event event{};
        event.type = record->eventType;
        event.user.code = static_cast<Sint32>(record->id);
        event.user.data1 = record;
        if (SDL_PushEvent(&event) != 1)
            record->pending = false;
    }
    return interval;
}

} // namespace

SdlHost::SdlHost() = default;

SdlHost::~SdlHost()
{
    for (auto& [id, record] : m_activeTimers)
        SDL_RemoveTimer(record->sdlTimer);
    m_activeTimers.clear();
    if (m_busyCursor)
        SDL_FreeCursor(m_busyCursor);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_sdlStarted)
        SDL_Quit(); // ends the timer thread before the records go
    m_timerRecords.clear();
}

bool SdlHost::Open(const SdlHostOptions& options, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + SDL_GetError();
        return false;
    };
    if (m_window)
        return true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
        return fail("cannot start SDL video");
    m_sdlStarted = true;
    m_timerEvent = SDL_RegisterEvents(1);
    if (m_timerEvent == static_cast<std::uint32_t>(-1))
        return fail("no SDL user event left for the timers");
    m_screenWidth = options.screenWidth;
    m_screenHeight = options.screenHeight;

    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int w = 0;
    int h = 0;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    double scale = 1.0;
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
        scale = 0; // unknown until placed; only integer scales stay nearest
    } else {
        SDL_Rect usable{};
        int usableW = 0;
        int usableH = 0;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // Leave room for the window manager's frame and title.
            usableW = usable.w - 16;
            usableH = usable.h - 64;
        }
        WindowSize size = DesktopWindowSize(m_screenWidth, m_screenHeight, options.scale, usableW, usableH);
        w = size.w;
        h = size.h;
        scale = size.scale;
    }
    // Whole multiples keep square sharp pixels; a reduction or a kiosk's odd
    // factor looks better filtered.
    bool wholeMultiple = scale >= 1.0 && scale == static_cast<int>(scale);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, wholeMultiple ? "nearest" : "linear");

    m_window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
    if (!m_window)
        return fail("cannot create the window");
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        return fail("cannot create a renderer");
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_screenWidth,
                                  m_screenHeight);
    if (!m_texture)
        return fail("cannot create the screen texture");
    m_busyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT); // may be null: no busy cursor then

    // Until the first frame arrives the screen shows the device's background.
    std::vector<std::uint32_t> blank(static_cast<std::size_t>(m_screenWidth) * m_screenHeight, 0x00636363);
    Present(blank.data(), m_screenWidth * 4);
    return true;
}

void SdlHost::Present(const std::uint32_t* pixels, int pitchBytes)
{
    if (!m_texture || !pixels)
        return;
    SDL_UpdateTexture(m_texture, nullptr, pixels, pitchBytes);
    PresentTexture();
}

void SdlHost::Redraw()
{
    if (m_texture)
        PresentTexture();
}

PixelRect SdlHost::ScreenRect() const
{
    int w = 0;
    int h = 0;
    if (m_renderer)
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return FitScreen(w, h, m_screenWidth, m_screenHeight);
}

void SdlHost::RenderTexture()
{
    PixelRect view = ScreenRect();
    SDL_Rect dest{view.x, view.y, view.w, view.h};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dest);
}

void SdlHost::PresentTexture()
{
    RenderTexture();
    SDL_RenderPresent(m_renderer);
}

std::optional<HostEvent> SdlHost::Translate(const SDL_Event& event)
{
    HostEvent out;
    switch (event.type) {
    case SDL_QUIT:
        out.kind = HostEvent::Kind::Close;
        return out;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            out.kind = HostEvent::Kind::Close;
            return out;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            out.kind = HostEvent::Kind::Repaint;
            return out;
        }
        return std::nullopt;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches arrive here too, as mouse events.
        if (event.button.button != SDL_BUTTON_LEFT)
            return std::nullopt;
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        auto point = WindowToScreen(event.button.x + 0.5, event.button.y + 0.5, w, h, m_screenWidth, m_screenHeight);
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (down && !point)
            return std::nullopt; // a press in a bar hits nothing
        out.kind = down ? HostEvent::Kind::MouseDown : HostEvent::Kind::MouseUp;
        out.onScreen = point.has_value();
        out.point = point.value_or(ScreenPoint{-1, -1});
        return out;
    }
    case SDL_KEYDOWN: {
        SDL_Keycode key = event.key.keysym.sym;
        bool repeat = event.key.repeat != 0;
        out.kind = HostEvent::Kind::Key;
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2) && !repeat)
            out.key = HostKey::Enter;
        else if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !repeat)
            out.key = HostKey::Escape;
        else if (key == SDLK_TAB)
            out.key = (event.key.keysym.mod & KMOD_SHIFT) ? HostKey::BackTab : HostKey::Tab;
        else if (key == SDLK_SPACE && !repeat)
            out.key = HostKey::Space;
        else
            return std::nullopt;
        return out;
    }
    default:
        break;
    }
    if (event.type == m_timerEvent && m_timerEvent != 0) {
        auto* record = static_cast<TimerRecord*>(event.user.data1);
        record->pending = false;
        auto active = m_activeTimers.find(record->id);
        if (active == m_activeTimers.end() || active->second != record)
            return std::nullopt; // a tick of a timer since killed or replaced
        out.kind = HostEvent::Kind::Timer;
        out.timerId = record->id;
        return out;
    }
    return std::nullopt;
}

HostEvent SdlHost::WaitEvent()
{
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) {
            HostEvent closed; // the event system failed: end the dialog rather than spin
            return closed;
        }
        if (auto translated = Translate(event))
            return *translated;
    }
}

std::optional<HostEvent> SdlHost::PollEvent()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (auto translated = Translate(event))
            return translated;
    }
    return std::nullopt;
}

void SdlHost::SetTimer(unsigned timerId, unsigned periodMs)
{
    KillTimer(timerId);
    auto record = std::make_unique<TimerRecord>();
    record->id = timerId;
    record->eventType = m_timerEvent;
    record->sdlTimer = SDL_AddTimer(periodMs == 0 ? 1 : periodMs, PostTick, record.get());
    if (record->sdlTimer == 0)
        return;
    m_activeTimers[timerId] = record.get();
    m_timerRecords.push_back(std::move(record));
}

void SdlHost::KillTimer(unsigned timerId)
{
    auto active = m_activeTimers.find(timerId);
    if (active == m_activeTimers.end())
        return;
    SDL_RemoveTimer(active->second->sdlTimer);
    m_activeTimers.erase(active);
}

void SdlHost::SetBusyCursor(bool busy)
{
    if (busy && m_busyCursor)
        SDL_SetCursor(m_busyCursor);
    else
        SDL_SetCursor(SDL_GetDefaultCursor());
}

bool SdlHost::ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0)
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // The back buffer is undefined after a present: draw the frame again to read it.
    RenderTexture();
    bool read = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4) == 0;
    SDL_RenderPresent(m_renderer);
    return read;
}
