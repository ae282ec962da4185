#pragma once
// Whether a file or folder the program takes code or settings from can be trusted: only
// its owner may have changed it, and that owner is the user running the program or root
// (as ssh asks of its own files). A module, a device profile or a settings hive that
// someone else could have written is refused, not taken silently. Pure: the callers
// read the owner and mode (stat) and the user running the program (geteuid).
#include <cstdint>
#include <string>
#include <string_view>

// The mode bits that let someone other than the owner write (S_IWGRP | S_IWOTH).
inline constexpr std::uint32_t WRITABLE_BY_OTHERS = 0020 | 0002;

// Empty when a file with this owner and mode may be trusted by the user `runner`;
// otherwise what is wrong and how to mend it, naming `path` in the mending command,
// e.g. "can be written by others (mode 0666); if it is as it should be, make it
// writable by its owner only: chmod go-w /etc/kelvane/handheld.ini".
std::string UntrustedFileProblem(std::string_view path, std::uint32_t owner, std::uint32_t mode, std::uint32_t runner);
