#pragma once
// What a program module offers the program that loads it (platform/module/ProgramModule.h):
// one C function, named by the module's interface, that hands out the interface when
// asked for the build id the module was built with. Both sides compile the id in, made
// when the build is configured from the interface's headers and every header of ours
// they include (cmake/KelvaneModuleBuildId.cmake), so a module whose interface differs
// in any way is refused instead of being called through a table of another shape.
#include <cstdint>

extern "C" {
// Returns the module's interface when `wanted` is the build id it was built with, and
// null otherwise; sets *offered to its own build id either way.
typedef const void* ProgramModuleEntry(std::uint32_t wanted, std::uint32_t* offered);
}

// Marks a module's entry function: the one symbol the module exports.
#define KELVANE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
