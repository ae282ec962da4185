/* first-frame-probe: what a rectangle of the screen shows over the first moments of a
 * program, to find its first frame with data.
 *   first-frame-probe X Y W H DURATION_MS COMMAND [ARG...]
 * Starts COMMAND, then reads the root window's rectangle (X, Y, W, H) every millisecond
 * for DURATION_MS and prints one line "MS CHECKSUM" each time the rectangle changes, MS
 * counted from starting COMMAND. COMMAND keeps running afterwards; its pid is printed
 * first ("pid N"). The display is $DISPLAY. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "screen-probe.h"

int main(int argc, char **argv)
{
    if (argc < 7) {
        fprintf(stderr, "usage: first-frame-probe X Y W H DURATION_MS COMMAND [ARG...]\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    const double duration = atof(argv[5]);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first-frame-probe: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        execvp(argv[6], argv + 6);
        _exit(127);
    }
    printf("pid %d\n", (int)pid);
    unsigned long last = Checksum(display, root, x, y, w, h);
    printf("%.1f %lx\n", NowMs() - start, last);
    const struct timespec pause = {0, 1000000};
    while (NowMs() - start < duration) {
        nanosleep(&pause, NULL);
        const unsigned long now = Checksum(display, root, x, y, w, h);
        if (now != last) {
            printf("%.1f %lx\n", NowMs() - start, now);
            last = now;
        }
    }
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
