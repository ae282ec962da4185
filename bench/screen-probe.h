/* What the screen probes share: a millisecond clock and a checksum of a rectangle of
 * the root window, so a change of any pixel in it shows as a change of the sum. */
#ifndef KELVANE_BENCH_SCREEN_PROBE_H
#define KELVANE_BENCH_SCREEN_PROBE_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

static double NowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

/* FNV-1a over the rectangle's pixels; 0 when the rectangle cannot be read. */
static unsigned long Checksum(Display *display, Window root, int x, int y, int w, int h)
{
    XImage *image = XGetImage(display, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long sum = 1469598103934665603UL;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            sum = (sum ^ XGetPixel(image, col, row)) * 1099511628211UL;
    XDestroyImage(image);
    return sum;
}

#endif
