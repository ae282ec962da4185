#pragma once
// The signals that end the program in order, SIGINT, SIGTERM and SIGHUP, for the window
// hosts: each one still at its default when they are installed is caught and writes a
// byte into a pipe that the host's wait includes, so the modal loop ends the dialog as the
// window's closing does and the program ends in order and writes its log (a handler may do
// little else). One ignored from the start (nohup) stays ignored, one that another part of
// the process handles stays that part's, and SIGQUIT keeps its core dump. Removing them
// puts back what each was. One host holds them at a time. Installed and removed from the
// UI thread; the pipe may be waited on and emptied from any one thread.

// Installs the handlers and opens the pipe; false, and nothing installed, when a host
// holds them already or no pipe can be made.
bool InstallEndingSignals();
// Puts back the handlers that were installed and closes the pipe.
void RemoveEndingSignals();
// The pipe's end to wait on for POLLIN; -1 while they are not installed.
int EndingSignalFd();
// Whether an ending signal came since the last look; empties the pipe.
bool TakeEndingSignal();
