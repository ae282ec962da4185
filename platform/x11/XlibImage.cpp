// The Xlib host's picture of its window: made, dropped and sent to the server.
#include "platform/x11/XlibHost.h"

#include "platform/x11/DisplayLoss.h"
#include "platform/x11/XlibHostParts.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool LittleEndian()
{
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

XlibHost::Image::~Image()
{
    if (shared)
        shmdt(segment.shmaddr);
    if (image) {
        image->data = nullptr; // ours, not Xlib's to free
        XDestroyImage(image);
    }
}

bool XlibHost::MakeImage()
{
    DropImage();
    m_imageAt = PicturePlace();
    const int width = m_imageAt.w;
    const int height = m_imageAt.h;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, m_window, &attributes))
        return false;
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    const char* noShared = std::getenv("KELVANE_X11_NO_MITSHM");
    const bool wantShared = !(noShared && *noShared && std::strcmp(noShared, "0") != 0);
    // The server reads shared memory as it lies, so its byte order must be ours.
    const bool sameOrder = (ImageByteOrder(m_display) == LSBFirst) == LittleEndian();
    if (wantShared && sameOrder && XShmQueryExtension(m_display)) {
        XImage* x = XShmCreateImage(m_display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                    nullptr, &image->segment, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
        if (x && x->bits_per_pixel == 32) {
            const std::size_t bytes = static_cast<std::size_t>(x->bytes_per_line) * height;
            image->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (image->segment.shmid >= 0) {
                void* memory = shmat(image->segment.shmid, nullptr, 0);
                if (memory != reinterpret_cast<void*>(-1)) {
                    image->segment.shmaddr = x->data = static_cast<char*>(memory);
                    image->segment.readOnly = False;
                    // A server that cannot reach our memory (on another machine) refuses
                    // the attachment: ask and wait for its answer.
                    TrapXErrors();
                    const Bool attached = XShmAttach(m_display, &image->segment);
                    XSync(m_display, False);
                    if (UntrapXErrors() == 0 && attached) {
                        // Gone with the last detachment, even if the process dies.
                        shmctl(image->segment.shmid, IPC_RMID, nullptr);
                        image->image = x;
                        image->shared = true;
                        m_shared = true;
                        m_completionEvent = XShmGetEventBase(m_display) + ShmCompletion;
                    } else {
                        shmdt(memory);
                    }
                }
                if (!image->image)
                    shmctl(image->segment.shmid, IPC_RMID, nullptr);
            }
        }
        if (!image->image && x) {
            x->data = nullptr;
            XDestroyImage(x);
        }
    }
    if (!image->image) {
        m_shared = false;
        image->own.assign(static_cast<std::size_t>(width) * height, 0);
        XImage* x = XCreateImage(m_display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(image->own.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);
        if (!x)
            return false;
        image->image = x;
        if (x->bits_per_pixel != 32)
            return false;
        // Our pixels are in this machine's order; Xlib swaps them for a server of the other.
        x->byte_order = LittleEndian() ? LSBFirst : MSBFirst;
    }
    m_image = std::move(image);
    return true;
}

void XlibHost::DropImage()
{
    if (!m_image)
        return;
    if (m_shared && !DisplayLost()) {
        XShmDetach(m_display, &m_image->segment);
        XSync(m_display, False); // the server lets go before the memory does
    }
    // The memory itself goes with the last holder (the dialog's surface, where lent).
    m_image.reset();
    m_shared = false;
    m_putsPending = false;
}

FrameTarget XlibHost::Target() const
{
    if (!m_image)
        return {};
    return {m_image->Pixels(), m_image->width, m_image->height, m_image->Stride(), true};
}

LentSurface XlibHost::LendSurface(int width, int height, const std::uint32_t* held)
{
    if (!m_image || DisplayLost() || m_presenter.Rotation() != 0 || width != m_presenter.ScreenWidth() ||
        height != m_presenter.ScreenHeight())
        return {};
    // Scaled: the frame the presenter keeps to scale from.
    if (width != m_image->width || height != m_image->height)
        return m_presenter.LendFrame(width, height, m_windowW, m_windowH, held);
    if (m_image->Stride() != width)
        return {};
    std::uint32_t* pixels = m_image->Pixels();
    // One surface at a time: another one's paint would be shown over this one's.
    if (m_image.use_count() > 1 && held != pixels)
        return {};
    AwaitPuts();
    return {pixels, m_image};
}

void XlibHost::Send(const PixelRect& rect, bool last)
{
    if (!m_image || DisplayLost())
        return;
    const int x0 = std::max(0, rect.x);
    const int y0 = std::max(0, rect.y);
    const int x1 = std::min(m_image->width, rect.x + rect.w);
    const int y1 = std::min(m_image->height, rect.y + rect.h);
    if (x1 <= x0 || y1 <= y0)
        return;
    const auto w = static_cast<unsigned>(x1 - x0);
    const auto h = static_cast<unsigned>(y1 - y0);
    const int toX = x0 + m_imageAt.x;
    const int toY = y0 + m_imageAt.y;
    if (m_shared) {
        // The server reads the puts in order: the last one's completion answers for all.
        m_lastPut = NextRequest(m_display);
        m_putsPending = true;
        XShmPutImage(m_display, m_window, m_gc, m_image->image, x0, y0, toX, toY, w, h, last ? True : False);
    } else {
        XPutImage(m_display, m_window, m_gc, m_image->image, x0, y0, toX, toY, w, h);
    }
}

void XlibHost::Flush()
{
    if (!DisplayLost())
        XFlush(m_display);
}

void XlibHost::FillBars()
{
    if (!m_window || DisplayLost())
        return;
    const PixelRect& at = m_imageAt;
    const int w = m_windowW;
    const int h = m_windowH;
    const PixelRect bars[] = {{0, 0, w, at.y},
                              {0, at.y + at.h, w, h - at.y - at.h},
                              {0, at.y, at.x, at.h},
                              {at.x + at.w, at.y, w - at.x - at.w, at.h}};
    XRectangle rects[4];
    int count = 0;
    for (const PixelRect& r : bars)
        if (r.w > 0 && r.h > 0)
            rects[count++] = {static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.w),
                              static_cast<unsigned short>(r.h)};
    if (count > 0)
        XFillRectangles(m_display, m_window, m_gc, rects, count);
}

namespace {

struct Awaited {
    int type;
    unsigned long window;
};

Bool IsCompletion(Display*, XEvent* event, XPointer arg)
{
    const auto* awaited = reinterpret_cast<const Awaited*>(arg);
    return event->type == awaited->type && event->xany.window == awaited->window ? True : False;
}

} // namespace

void XlibHost::AwaitPuts()
{
    if (!m_putsPending || DisplayLost())
        return;
    // The server answers every put in order; a refused one with an error, which counts too.
    auto answered = [&] { return static_cast<long>(LastKnownRequestProcessed(m_display) - m_lastPut) >= 0; };
    if (!answered()) {
        // What has come meanwhile, read without waiting; the completions taken out.
        Awaited awaited{m_completionEvent, m_window};
        XEvent event;
        while (XCheckIfEvent(m_display, &event, IsCompletion, reinterpret_cast<XPointer>(&awaited)))
            ;
    }
    if (!answered())
        XSync(m_display, False);
    m_putsPending = false;
}
