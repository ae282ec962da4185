#pragma once
// A background reader thread at below-normal priority, so the user interface
// always runs first.
#include <functional>
#include <thread>

// Starts body on a new thread whose priority is lowered before body runs; a
// priority that cannot be lowered is not an error. Throws std::system_error
// when no thread can be started.
std::thread StartBelowNormalThread(std::function<void()> body);
