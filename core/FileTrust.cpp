/*
 * Turns an owner and a mode into a refusal message, testing the owner first, so a wrong owner is
 * reported even when the write bits are wrong too.
 */
#include "core/FileTrust.h"

#include <cstdio>

namespace {

std::string Octal(std::uint32_t mode)
{
    char text[16];
    // The mask drops the file type bits a stat mode carries: 0100666 prints as 0666.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

} // namespace

std::string UntrustedFileProblem(std::string_view path, std::uint32_t owner, std::uint32_t mode, std::uint32_t runner)
{
    if (owner != runner && owner != 0)
        return "belongs to the user with uid " + std::to_string(owner) +
               ", neither to the user running the program (uid " + std::to_string(runner) +
               ") nor to root, and its owner could change it; use a copy of your own";
    const std::uint32_t writers = mode & WRITABLE_BY_OTHERS;
    if (writers == 0)
        return {};
    // Mode 0664 leaves 0020, hence "its group".
    const char* who = writers == WRITABLE_BY_OTHERS ? "its group and by others" : (writers & 0020) ? "its group" : "others";
    return "can be written by " + std::string(who) + " (mode " + Octal(mode) +
           "); if it is as it should be, make it writable by its owner only: chmod go-w " + std::string(path);
}
