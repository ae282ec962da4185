#pragma once
// What the Xlib host's own files share, and no one else: the window's picture, and the
// trap for the protocol errors of a request that may be refused.
#include "platform/x11/XlibHost.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

// The window's picture of the screen (the bars are the server's to fill): an XImage over
// memory shared with the server, or over memory of our own that each update sends
// through the connection. It may outlive the host's use of it, lent as the dialog's
// surface: the server lets go of the segment when the host drops it (XShmDetach), the
// memory goes with the last holder.
struct XlibHost::Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false; // segment attached here (and, until the host detaches it, by the server)
    std::vector<std::uint32_t> own;
    int width = 0;
    int height = 0;
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();
    std::uint32_t* Pixels() const { return reinterpret_cast<std::uint32_t*>(image->data); }
    int Stride() const { return image->bytes_per_line / 4; }
};


// From here until UntrapXErrors, protocol errors are counted, not reported.
void TrapXErrors();
// Ends the trap: the code of the last error since TrapXErrors, 0 for none.
int UntrapXErrors();
