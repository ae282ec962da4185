#include "platform/module/ProgramModule.h"

#include "core/FileTrust.h"

#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Eight hexadecimal digits, as the build makes the ids.
std::string BuildIdText(std::uint32_t id)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(id));
    return text;
}

std::string LoaderError(const fs::path& file)
{
    const char* text = dlerror();
    return text ? text : file.string() + ": cannot be loaded";
}

// Why the module's folder or file could hold code someone else put there, or empty.
// Checked before dlopen: a module's constructors run as it loads, before any interface
// check could refuse it. What does not exist is left for dlopen to name.
std::string WhyNotTrusted(const fs::path& folder, const fs::path& file)
{
    const uid_t runner = geteuid();
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (std::string problem = UntrustedFileProblem(folder.string(), info.st_uid, info.st_mode, runner);
            !problem.empty())
            return "its folder " + folder.string() + " " + problem;
    }
    if (stat(file.c_str(), &info) == 0) {
        if (std::string problem = UntrustedFileProblem(file.string(), info.st_uid, info.st_mode, runner);
            !problem.empty())
            return "the file " + problem;
    }
    return {};
}

} // namespace

fs::path ProgramModuleFolder(std::string* error)
{
    // The kernel's link names the executable itself, wherever a symbolic link to it was
    // started from; canonical() refuses one that has since been deleted.
    std::error_code failed;
    fs::path executable = fs::canonical("/proc/self/exe", failed);
    if (failed) {
        *error = "cannot find the program's own location (/proc/self/exe): " + failed.message();
        return {};
    }
    return (executable.parent_path() / KELVANE_MODULE_FOLDER_FROM_BINDIR).lexically_normal();
}

const void* OpenModule(const fs::path& folder, std::string_view name, const char* entrySymbol,
                       std::uint32_t buildId, std::string* error)
{
    if (!folder.is_absolute() || !IsPlainFileName(name)) {
        *error = "refused to load module '" + std::string(name) + "' from '" + folder.string() +
                 "': only a plain name in an absolute folder is loaded";
        return nullptr;
    }
    const fs::path file = folder / (std::string(name) + ".so");
    if (std::string why = WhyNotTrusted(folder, file); !why.empty()) {
        *error = "refused to load module " + file.string() + ": " + why;
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = LoaderError(file);
        return nullptr;
    }
    auto* entry = reinterpret_cast<ProgramModuleEntry*>(dlsym(handle, entrySymbol));
    if (!entry) {
        *error = LoaderError(file);
        dlclose(handle);
        return nullptr;
    }
    std::uint32_t offered = 0;
    const void* offeredInterface = entry(buildId, &offered);
    if (!offeredInterface || offered != buildId) {
        *error = file.string() + ": interface build " + BuildIdText(offered) + ", this program needs " +
                 BuildIdText(buildId) + " (a module of another build?)";
        dlclose(handle);
        return nullptr;
    }
    return offeredInterface; // the handle stays open: the interface points into the module
}

const void* OpenProgramModule(std::string_view name, const char* entrySymbol, std::uint32_t buildId,
                              std::string* error)
{
    fs::path folder = ProgramModuleFolder(error);
    if (folder.empty())
        return nullptr;
    return OpenModule(folder, name, entrySymbol, buildId, error);
}
