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

bool XlibHost::MakeImage(int width, int height)
{
    DropImage();
    const int screen = DefaultScreen(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, m_window, &attributes))
        return false;
    auto image = std::make_unique<Image>();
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
                        m_shared = true;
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
        if (x->bits_per_pixel != 32) {
            x->data = nullptr;
            XDestroyImage(x);
            return false;
        }
        // Our pixels are in this machine's order; Xlib swaps them for a server of the other.
        x->byte_order = LittleEndian() ? LSBFirst : MSBFirst;
        image->image = x;
    }
    (void)screen;
    m_image = image.release();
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
    if (m_shared)
        shmdt(m_image->segment.shmaddr);
    m_image->image->data = nullptr; // ours, not Xlib's to free
    XDestroyImage(m_image->image);
    delete m_image;
    m_image = nullptr;
    m_shared = false;
}

void XlibHost::Send(const PixelRect& rect)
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
    if (m_shared)
        XShmPutImage(m_display, m_window, m_gc, m_image->image, x0, y0, x0, y0, w, h, False);
    else
        XPutImage(m_display, m_window, m_gc, m_image->image, x0, y0, x0, y0, w, h);
}

void XlibHost::Flush()
{
    if (DisplayLost())
        return;
    // The server reads a shared image when it gets to the request: wait until it has,
    // before the image is drawn into again. A plain image went with the request.
    if (m_shared)
        XSync(m_display, False);
    else
        XFlush(m_display);
}
