#pragma once
// The program's own loadable modules: parts with heavy library dependencies that only
// some device profiles use, kept out of the executable so a run that does not need them
// never maps those libraries.
//
// A module is <module folder>/<name>.so. The module folder lies at a fixed place beside
// the executable's real location (build tree and installed tree alike); only that
// absolute path is ever opened, so neither the environment (LD_LIBRARY_PATH), nor the
// current directory, nor a profile can bring in other code. A loaded module stays loaded
// until the process ends.
#include "platform/module/ModuleEntry.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The folder the running executable's modules are in; empty, with the reason in *error,
// when the executable's location cannot be read.
std::filesystem::path ProgramModuleFolder(std::string* error);

// Opens <folder>/<name>.so (all its symbols bound now, none shared with other modules),
// finds the C function `entrySymbol` and asks it for the interface of build id `buildId`.
// Returns the interface, or null with a one-line reason in *error (the loader's own text
// where it has one): no such file, not a module, no entry function, another build id.
// Before anything of the file is loaded, a module whose folder or file another user
// could have written (writable by group or others, or owned by anyone but root and the
// user running the program) is refused, the reason naming the path and the fix.
// `folder` must be absolute and `name` a plain file name.
const void* OpenModule(const std::filesystem::path& folder, std::string_view name, const char* entrySymbol,
                       std::uint32_t buildId, std::string* error);

// OpenModule in ProgramModuleFolder().
const void* OpenProgramModule(std::string_view name, const char* entrySymbol, std::uint32_t buildId,
                              std::string* error);
