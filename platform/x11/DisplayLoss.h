#pragma once
// The X display going away under a running window. Xlib's answer is exit(1) from
// inside whichever call noticed the broken connection: no destructor runs, the
// sentence log is never written, and the process-wide objects are torn down under a
// dialog that still uses them. Watching the window's display turns the loss into a
// state the host reads instead: the call returns, Xlib makes every later call on the
// dead connection do nothing, and the host ends the dialog in order.
struct _XDisplay;

// Watches `display` (every connection the process opens gets the same exit handler);
// `onLoss`, if given, runs once, from inside Xlib, when the first one breaks: a host
// that waits elsewhere than on the connection wakes its wait there.
void WatchDisplayLoss(_XDisplay* display, void (*onLoss)() = nullptr);

// True once a watched display has gone. The window system is then gone too: the
// host must not call it any more (destroying a window waits for an answer from the
// server that never comes).
bool DisplayLost();

// The host is tearing its window down. Destroying a window waits for the server's
// answer, and on a connection that breaks meanwhile Xlib would loop for ever; the
// dialog has ended and its log is written, so the loss then ends the process at once,
// with the status of an ending caused by the loss (1).
void MarkWindowClosing();
