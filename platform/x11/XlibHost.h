#pragma once
// The window host on plain Xlib: one window showing the emulated screen, scaled on a
// desktop or letterboxed over a kiosk's whole display, drawn from an image in memory
// shared with the X server (MIT-SHM; a plain image sent over the connection where the
// server cannot share memory, as on a remote display). Keys, clicks and the window's
// closing become the few inputs a handheld dialog receives; the modal loop waits in
// poll() on the connection, with no thread of its own. Used from the UI thread.
//
// SIGINT and SIGTERM, and SIGHUP unless ignored from the start (nohup), end the
// dialog as the window's closing does, so the program ends in order and writes its log.
#include "platform/display/FramePresenter.h"
#include "platform/display/ScreenPlacement.h"
#include "platform/display/WindowOptions.h"
#include "platform/window/WindowHost.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
struct _XImage;
struct _XGC;
union _XEvent;

class XlibHost final : public IWindowHost {
public:
    XlibHost();
    ~XlibHost() override;
    XlibHost(const XlibHost&) = delete;
    XlibHost& operator=(const XlibHost&) = delete;

    // Opens the display named by DISPLAY and creates the window; false with the reason
    // in *error.
    bool Open(const WindowOptions& options, std::string* error);

    bool WaitEvent(HostEvent* event, std::optional<std::chrono::milliseconds> timeout) override;

    // Brings the window's image up to the surface and sends the X server what changed
    // (the rule of every host: platform/display/FramePresenter.h).
    void Present(const SurfaceView& view) override;

    // The image itself, where it shows the screen pixel for pixel and unturned; scaled and
    // unturned, the frame the presenter scales from.
    LentSurface LendSurface(int width, int height, const std::uint32_t* held) override;

    void SetBusyCursor(bool busy) override;

    bool DisplaySize(int* width, int* height) const override;

    // Where the emulated screen is drawn in the window.
    PixelRect ScreenRect() const;
    // For tests and diagnosis.
    _XDisplay* XDisplay() const { return m_display; }
    unsigned long WindowId() const { return m_window; }
    bool SharesMemory() const { return m_shared; }
    bool BusyCursorShown() const { return m_busy; }

private:
    struct Image;
    bool Translate(_XEvent& xEvent, HostEvent* event);
    bool TranslateKey(_XEvent& xEvent, HostEvent* event);
    // Where the image goes in the window: the screen's place, at least a pixel each way.
    PixelRect PicturePlace() const;
    // The image of the screen's place in the window at its current size; false without one.
    bool MakeImage();
    void DropImage();
    // The image as the presenter draws into it.
    FrameTarget Target() const;
    // Sends the rectangles of the image (its own coordinates) and hands them to the server.
    void SendAll(const std::vector<PixelRect>& rects);
    // `last`: the last put of a series, whose completion the server is asked to tell.
    void Send(const PixelRect& rect, bool last);
    void Flush();
    // The window around the image, in the bars' colour.
    void FillBars();
    // Waits until the server has read every shared image put sent, before the image is
    // drawn into again. The puts ask for the completion event, which the wait for input
    // reads as it comes, so mostly there is nothing left to wait for.
    void AwaitPuts();
    // The window took a new size: the last frame again, placed for it.
    void Resized(int width, int height);
    void SetProperties(const WindowOptions& options);

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    _XGC* m_gc = nullptr;
    std::shared_ptr<Image> m_image; // shared with the dialog's surface where lent
    bool m_shared = false;          // the image lives in memory shared with the server
    int m_windowW = 0;
    int m_windowH = 0;
    PixelRect m_imageAt;            // where the image lies in the window
    std::uint32_t m_barColour = 0;
    int m_completionEvent = -1;     // the type of MIT-SHM's completion event
    bool m_putsPending = false;     // shared image puts the server may not have read yet
    unsigned long m_lastPut = 0;    // the request number of the last of them
    int m_displayW = 0; // the display the window was opened on
    int m_displayH = 0;
    FramePresenter m_presenter;     // the screen's size and turn, and the last frame
    bool m_imageCurrent = false;    // the image holds a picture to send again on exposure
    unsigned long m_busyCursor = 0;
    bool m_busy = false;
    unsigned long m_deleteWindow = 0; // the WM_DELETE_WINDOW atom
    unsigned long m_protocols = 0;    // the WM_PROTOCOLS atom
    std::bitset<256> m_held;          // keys down, to tell a repeat from a press
    bool m_signalsInstalled = false;
};
