// Face names to font files, through fontconfig, pinned to DejaVu Sans for the sans faces.
#include "platform/gdi/FontRasterizer.h"

#include <fontconfig/fontconfig.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

namespace {

constexpr const char* PINNED_FAMILY = "DejaVu Sans";
constexpr const char* DEBIAN_FONT_DIR = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* PINNED_PACKAGE = "fonts-dejavu-core";

struct PinnedStyle {
    const char* style;
    const char* fileName;
    int weight;  // fontconfig weight
    int slant;   // fontconfig slant
};

// The file name and the fontconfig values of one style must describe the same face, because
// ResolvePinned compares the file fontconfig finds for the values with the name given here.
PinnedStyle PinnedFor(bool bold, bool italic)
{
    if (bold && italic)
        return {"Bold Oblique", "DejaVuSans-BoldOblique.ttf", FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE};
    if (bold)
        return {"Bold", "DejaVuSans-Bold.ttf", FC_WEIGHT_BOLD, FC_SLANT_ROMAN};
    if (italic)
        return {"Oblique", "DejaVuSans-Oblique.ttf", FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE};
    return {"Book", "DejaVuSans.ttf", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN};
}

// Each character outside ASCII becomes a question mark, so the result has one byte per wchar_t and
// is meant for comparing and looking up, not for display.
std::string Narrow(std::wstring_view text)
{
    std::string out;
    for (wchar_t c : text)
        out.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The platform's user-interface faces, none of which Debian ships.
bool IsPlatformSansName(const std::string& lowered)
{
    // Entries must be in lower case, since the caller passes a lowered name.
    static const char* const names[] = {"",         "ms sans serif", "ms shell dlg", "ms shell dlg 2",
                                        "tahoma",   "arial",         "helvetica",    "segoe ui",
                                        "system",   "sans",          "sans-serif",   "microsoft sans serif",
                                        "verdana",  "dejavu sans"};
    return std::find(std::begin(names), std::end(names), lowered) != std::end(names);
}

// A path without a slash is returned whole.
std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts, while a directory or a
    // dangling link does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Guards the configuration and the cache of resolved faces. It is not recursive: the helpers below
// expect it held and must not take it themselves.
std::mutex g_fontconfigLock;
FcConfig* g_config = nullptr; // under the lock

// Under the lock.
void DestroyConfig()
{
    if (g_config == nullptr)
        return;
    FcConfigDestroy(g_config);
    // Cleared so that the next Config call loads afresh instead of using the destroyed
    // configuration.
    g_config = nullptr;
    // Frees the library's remaining global data, once our own configuration is gone.
    FcFini();
}

// Our own configuration, loaded when a face is first resolved (under the lock), released at
// exit so leak checkers see fontconfig's memory returned.
FcConfig* Config()
{
    // The static initialiser runs once, so the exit handler is registered a single time however
    // often the configuration is released and loaded again. The handler takes the lock itself, as
    // no caller holds it for it.
    static const bool releasedAtExit = [] {
        std::atexit([] {
            std::lock_guard<std::mutex> lock(g_fontconfigLock);
            DestroyConfig();
        });
        return true;
    }();
    static_cast<void>(releasedAtExit);
    // A failed load leaves the pointer null, so the next call tries again.
    if (g_config == nullptr)
        g_config = FcInitLoadConfigAndFonts();
    return g_config;
}

// fontconfig's best match for a family, weight and slant; nothing when fontconfig is unusable.
std::optional<ResolvedFace> Match(const std::string& family, int weight, int slant)
{
    FcConfig* config = Config();
    if (config == nullptr)
        return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to come before the match: they apply the configured rules and fill
    // in the properties not set here.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The result is the closest font, not necessarily the family asked for, so both callers check
    // what they got.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return std::nullopt;
    ResolvedFace face;
    // The strings read through this pointer belong to the match, so they are copied into the face
    // before the match is destroyed.
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
        face.file = reinterpret_cast<const char*>(value);
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
        face.family = reinterpret_cast<const char*>(value);
    if (FcPatternGetString(match, FC_STYLE, 0, &value) == FcResultMatch)
        face.style = reinterpret_cast<const char*>(value);
    FcPatternDestroy(match);
    if (face.file.empty())
        return std::nullopt;
    return face;
}

// Tries fontconfig first and the fixed directory second. The error is written only when both fail.
std::optional<ResolvedFace> ResolvePinned(bool bold, bool italic, std::string* error)
{
    const PinnedStyle pinned = PinnedFor(bold, italic);
    // Accept fontconfig's answer only when it is exactly the pinned file, so another sans face
    // configured as an alias can never change the pixels.
    if (auto face = Match(PINNED_FAMILY, pinned.weight, pinned.slant);
        face && BaseName(face->file) == pinned.fileName && FileExists(face->file)) {
        // Fixed names replace fontconfig's, so both routes report the same family and style.
        face->family = PINNED_FAMILY;
        face->style = pinned.style;
        return face;
    }
    const std::string debianPath = std::string(DEBIAN_FONT_DIR) + pinned.fileName;
    if (FileExists(debianPath))
        return ResolvedFace{PINNED_FAMILY, pinned.style, debianPath};
    if (error) {
        *error = std::string("font ") + PINNED_FAMILY + " " + pinned.style + " (" + pinned.fileName +
                 ") is not installed: install the Debian package " + PINNED_PACKAGE;
    }
    return std::nullopt;
}

} // namespace

void ReleaseFontConfiguration()
{
    {
        // The inner block releases the lock before the trim, so other threads are not kept waiting
        // for it.
        std::lock_guard<std::mutex> lock(g_fontconfigLock);
        DestroyConfig();
    }
#if defined(__GLIBC__)
    // Freed blocks can stay in the C library's heap; this asks it to return them to the system.
    malloc_trim(0);
#endif
}

std::optional<ResolvedFace> ResolveFontFace(std::wstring_view faceName, int weight, bool italic,
                                            std::string* error)
{
    const bool bold = weight >= FW_SEMIBOLD;
    const std::string name = Narrow(faceName);
    const std::string lowered = Lower(name);

    // Held for the whole resolution, because it covers the cache below as well as the fontconfig
    // calls.
    std::lock_guard<std::mutex> lock(g_fontconfigLock);
    using Key = std::tuple<std::string, bool, bool>;
    // Keyed by the lowered name, so "Verdana" and "VERDANA" share an entry. It outlives
    // ReleaseFontConfiguration, which lets known faces resolve without loading the configuration
    // again.
    static std::map<Key, ResolvedFace> cache;
    const Key key{lowered, bold, italic};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    std::optional<ResolvedFace> face;
    if (!IsPlatformSansName(lowered)) {
        const PinnedStyle pinned = PinnedFor(bold, italic);
        auto match = Match(name, pinned.weight, pinned.slant);
        // fontconfig answers an unknown family with some substitute. Requiring the same family,
        // ignoring case, turns that away, and the name falls through to the pinned face.
        if (match && Lower(match->family) == lowered && FileExists(match->file))
            face = match;
    }
    if (!face)
        face = ResolvePinned(bold, italic, error);
    // Failures are not remembered, so a later call looks again and can find a font installed
    // since.
    if (face)
        cache.emplace(key, *face);
    return face;
}
