#pragma once
// Text rasteriser usable without a device context (the artwork generator draws captions and
// dial digits with it at build time; CFont uses it on a context).
//
// Faces are pinned so that every machine with Debian's fonts-dejavu-core draws the same
// pixels: the platform's sans faces ("MS Sans Serif", "Tahoma", "Arial", "Helvetica",
// "Segoe UI", "System", an empty name, and any name fontconfig does not know) resolve to
// DejaVu Sans, and to DejaVu Sans Bold at FW_SEMIBOLD and above (Oblique and Bold Oblique for
// italics). Another face name is used only when fontconfig finds an installed face of exactly
// that family. The face is looked up through fontconfig and, failing that, at Debian's path;
// when neither has it, resolution fails with a message naming the package.
//
// Coverage: thresholded by default (FreeType's monochrome renderer with full hinting, each
// pixel 0 or 255), which keeps glyphs crisp and single-coloured at 10 to 22 pixels, as the
// platform's non-antialiased text was; on request antialiased (256 levels, light hinting).
#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct FontRequest {
    std::wstring faceName = L"MS Sans Serif";
    int height = 12;       // > 0: cell height in pixels (ascent + descent); < 0: em height
    int width = 0;         // > 0: average character width in pixels; 0: the face's own
    int weight = FW_NORMAL;
    bool italic = false;
    bool antialiased = false;
};

struct ResolvedFace {
    std::string family;  // "DejaVu Sans"
    std::string style;   // "Book", "Bold", "Oblique", "Bold Oblique"
    std::string file;    // path of the font file
};

// Resolves a face name as described above. On failure returns nothing and, when `error` is
// given, sets it to a message that says what is missing.
std::optional<ResolvedFace> ResolveFontFace(std::wstring_view faceName, int weight, bool italic,
                                            std::string* error = nullptr);

// Lets go of fontconfig's configuration (every configuration file parsed, the font list) and
// hands the freed memory back to the system: the faces resolved so far stay resolved, and a
// face asked for later loads the configuration again.
void ReleaseFontConfiguration();

struct FontMetrics {
    int height = 0;           // cell height: ascent + descent
    int ascent = 0;           // baseline's distance below the cell top
    int descent = 0;
    int internalLeading = 0;  // height minus the em height
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

// A run of pixels of one glyph row that have the same coverage (never 0): columns
// [first, end) of row `row`.
struct GlyphSpan {
    int row = 0;
    int first = 0;
    int end = 0;
    std::uint8_t coverage = 0;
};

// One glyph's coverage, placed relative to the pen position on the baseline.
struct GlyphImage {
    int advance = 0;  // pixels to the next pen position
    int left = 0;     // first column, relative to the pen position
    int top = 0;      // first row, relative to the baseline (negative: above it)
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, row-major, 0..255
    // The coverage as runs, row by row, left to right: what drawing the glyph visits.
    std::vector<GlyphSpan> spans;
};

// A run of text rendered into one mask the size of its cell.
struct TextMask {
    int width = 0;     // the run's advance width
    int height = 0;    // the cell height
    int baseline = 0;  // row of the baseline (the ascent)
    std::vector<std::uint8_t> coverage;  // width x height, row-major, 0..255
};

class FontRasterizer {
public:
    // Resolves the face and sizes it. Returns nullptr (and the reason in `error`) on failure.
    static std::shared_ptr<FontRasterizer> Create(const FontRequest& request,
                                                   std::string* error = nullptr);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    const ResolvedFace& Face() const;
    const FontMetrics& Metrics() const;
    // A number no other rasteriser of the process has, for caches of what it drew.
    std::uint64_t Serial() const;
    // Every glyph's coverage is 0 or 255.
    bool Thresholded() const;

    // The glyph of one character (a missing character draws the face's missing-glyph box).
    // Glyphs are cached; safe to call from several threads.
    const GlyphImage& Glyph(wchar_t ch) const;
    // Advance width (sum of the advances, no kerning, as the platform lays out) and cell height.
    SIZE MeasureText(std::wstring_view text) const;
    // The run drawn into a mask as wide as its advance and as tall as the cell; ink that
    // reaches outside the cell (an italic overhang) is cut off.
    TextMask RenderText(std::wstring_view text) const;

private:
    struct Impl;
    explicit FontRasterizer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The rasterisers made so far, one per description: renderers create their fonts every
// frame, and one rasteriser per description keeps the glyph cache warm across frames.
// FontRasterizer::Create fills the installed cache, else a default one that ends with the
// process. Safe to use from several threads; install and uninstall on one thread only,
// while no other is drawing.
class FontCache {
public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    std::size_t Size() const;

private:
    friend class FontRasterizer;
    using Key = std::tuple<std::wstring, int, int, bool, bool, bool>;
    mutable std::mutex m_lock;
    std::map<Key, std::shared_ptr<FontRasterizer>> m_fonts;
};

// The installed font cache, else the default one.
FontCache& CurrentFontCache();

// Installs `cache` for the object's lifetime, then puts the earlier one back.
class ScopedFontCache {
public:
    explicit ScopedFontCache(FontCache& cache);
    ~ScopedFontCache();
    ScopedFontCache(const ScopedFontCache&) = delete;
    ScopedFontCache& operator=(const ScopedFontCache&) = delete;

private:
    FontCache* m_previous;
};
