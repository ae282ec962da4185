#pragma once
// What a program module offers the program that loads it (platform/module/ProgramModule.h):
// one C function, named by the module's interface, that hands out the interface when
// asked for the version the module was built with. Both sides compile the version in
// from the same header, so a module left over from another build is refused by its
// number instead of being called through a table of another shape.
#include <cstdint>

extern "C" {
// Returns the module's interface when `wanted` is the version it was built with, and
// null otherwise; sets *offered to its own version either way.
typedef const void* ProgramModuleEntry(std::uint32_t wanted, std::uint32_t* offered);
}

// Marks a module's entry function: the one symbol the module exports.
#define KELVANE_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
