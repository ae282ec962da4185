/*
 * Holds the process's host pointer, unowned and null until set.
 */
#include "platform/window/WindowHost.h"

namespace {
IWindowHost* g_host = nullptr;
} // namespace

IWindowHost* GetWindowHost()
{
    return g_host;
}

void SetWindowHost(IWindowHost* host)
{
    g_host = host;
}
