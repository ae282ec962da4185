#pragma once
// The X display going away under a running window. Xlib's answer is exit(1) from
// inside whichever call noticed the broken connection: no destructor runs, the
// sentence log is never written, and the process-wide objects are torn down under a
// dialog that still uses them. Watching the window's display turns the loss into a
// state the host reads instead: the call returns, Xlib makes every later call on the
// dead connection do nothing, and an SDL_QUIT is queued so the dialog ends in order.
struct SDL_Window;

// Watches the display of `window` when it is on X11 (other video drivers have no such
// exit); once per process is enough. False when the window is not on X11.
bool WatchDisplayLoss(SDL_Window* window);

// True once the watched display has gone. The window system is then gone too: the
// host must not call SDL's video functions any more (destroying a window waits for
// an answer from the server that never comes).
bool DisplayLost();

// The host is tearing its window down. Destroying a window waits for the server's
// answer, and on a connection that breaks meanwhile Xlib would loop for ever; the
// dialog has ended and its log is written, so the loss then ends the process at once,
// with the status of an ending caused by the loss (1).
void MarkWindowClosing();
