/* redraw-probe: how long a window takes to show the effect of an input.
 *   redraw-probe X Y W H TIMEOUT_MS COMMAND [ARG...]
 * Reads the root window's rectangle (X, Y, W, H), runs COMMAND (for example
 * `xdotool key Return`), then reads the rectangle again every 0.5 ms until any
 * pixel differs. Prints the milliseconds from starting COMMAND to the change, or
 * "timeout". The display is $DISPLAY. The time includes starting COMMAND (a few
 * milliseconds for xdotool), the same for every program measured. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "screen-probe.h"

int main(int argc, char **argv)
{
    if (argc < 7) {
        fprintf(stderr, "usage: redraw-probe X Y W H TIMEOUT_MS COMMAND [ARG...]\n");
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    double timeout = atof(argv[5]);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "redraw-probe: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    unsigned long before = Checksum(display, root, x, y, w, h);
    double start = NowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[6], argv + 6);
        _exit(127);
    }
    const struct timespec step = {0, 500000};
    double changed = -1;
    while (NowMs() - start < timeout) {
        if (Checksum(display, root, x, y, w, h) != before) {
            changed = NowMs();
            break;
        }
        nanosleep(&step, NULL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (changed < 0)
        printf("timeout\n");
    else
        printf("%.1f\n", changed - start);
    XCloseDisplay(display);
    return 0;
}
