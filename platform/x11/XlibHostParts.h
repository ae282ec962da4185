#pragma once
// What the Xlib host's own files share, and no one else: the window's picture, and the
// trap for the protocol errors of a request that may be refused.
#include "platform/x11/XlibHost.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

// The window's picture: an XImage over memory shared with the server, or over memory
// of our own that each update sends through the connection.
struct XlibHost::Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    std::vector<std::uint32_t> own;
    int width = 0;
    int height = 0;
    std::uint32_t* Pixels() const { return reinterpret_cast<std::uint32_t*>(image->data); }
    int Stride() const { return image->bytes_per_line / 4; }
};


// From here until UntrapXErrors, protocol errors are counted, not reported.
void TrapXErrors();
// Ends the trap: the code of the last error since TrapXErrors, 0 for none.
int UntrapXErrors();
