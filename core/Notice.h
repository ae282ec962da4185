#pragma once
// One-line notices on stderr for what a user running the program needs to know:
// the source it waits for, connects to or loses, the port it reads. Callers say
// a thing once when it happens (on a change of state), never once a tick.
#include <string>

// The prefix of every notice, "kelvane" unless a tool sets its own name.
void SetNoticeProgramName(std::string name);

// --quiet: notices are dropped.
void SetNoticesQuiet(bool quiet);
bool NoticesQuiet();

// Writes "PROGRAM: TEXT\n" to stderr in one call, so lines of several threads never mix.
void Notice(const std::string& text);
