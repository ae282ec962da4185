// Glyph rendering with FreeType.
#include "platform/gdi/FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

// The state of one rasteriser. Create fills the face, metrics, flags and serial before anyone else
// can see the object, so these need no lock afterwards; only the FreeType face and the two glyph
// tables are touched later, by Glyph.
struct FontRasterizer::Impl {
    ResolvedFace face;
    FontMetrics metrics;
    // Each rasteriser has a library of its own, so its own lock is enough to guard its FreeType
    // calls.
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    FT_Int32 loadFlags = 0;
    FT_Render_Mode renderMode = FT_RENDER_MODE_MONO;
    mutable std::mutex lock;  // FreeType faces are not safe to share between threads
    // Entries are added by Glyph and never removed, since callers hold references to them and
    // latin holds pointers.
    mutable std::unordered_map<wchar_t, GlyphImage> glyphs;
    // The glyphs of the first 256 characters once rendered, read without the lock: an element
    // of the map keeps its address, and is published here only once it is whole.
    mutable std::array<std::atomic<const GlyphImage*>, 256> latin{};
    std::uint64_t serial = 0;

    // The face goes before the library that owns it. Either may be null when Create gave up
    // halfway.
    ~Impl()
    {
        if (ftFace)
            FT_Done_Face(ftFace);
        if (library)
            FT_Done_FreeType(library);
    }

    GlyphImage Render(wchar_t ch) const;
};

namespace {

// Rounds to the nearest whole number, halves upwards, for a numerator of zero or more and a
// positive denominator: 7 over 2 gives (14 + 2) / 4 = 4. The wide parameters leave room for pixel
// sizes multiplied by font units.
int RoundDiv(long long numerator, long long denominator)
{
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

// Requests larger than this are refused: no screen needs them and they would only cost memory.
constexpr int MAX_PIXEL_SIZE = 1000;

} // namespace

// Loads into the face's single glyph slot, overwriting the previous glyph, so Glyph calls it under
// the lock and the result is a full copy. A glyph that fails to load is all zero; one that loads
// but fails to render keeps its advance and has no pixels.
GlyphImage FontRasterizer::Impl::Render(wchar_t ch) const
{
    GlyphImage glyph;
    // Index 0 is the face's missing-glyph box, which is what an unknown character shows.
    const FT_UInt index = FT_Get_Char_Index(ftFace, static_cast<FT_ULong>(ch));
    if (FT_Load_Glyph(ftFace, index, loadFlags) != 0)
        return glyph;
    FT_GlyphSlot slot = ftFace->glyph;
    // Advances come in 64ths of a pixel, so adding 32 before the shift rounds to the nearest
    // pixel: 480 (7.5 pixels) becomes 512 >> 6 = 8.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, renderMode) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    // FreeType measures the top upwards from the baseline, while rows here grow downwards: 9
    // pixels above becomes -9.
    glyph.top = -slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        // Rows are pitch bytes apart, which can differ from the width because of padding and bit
        // packing.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            std::uint8_t value = 0;
            // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: x = 10 is bit
            // 5 of byte 1.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                value = ((row[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                value = row[x];
            glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] = value;
        }
    }
    // Cuts each row into runs of equal coverage and keeps the inked ones. A row of 0 0 255 255 255
    // 0 yields the single span with first 2 and end 5.
    for (int y = 0; y < glyph.height; ++y) {
        const std::uint8_t* row = glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width;
        for (int x = 0; x < glyph.width;) {
            const std::uint8_t value = row[x];
            int end = x + 1;
            while (end < glyph.width && row[end] == value)
                ++end;
            if (value != 0)
                glyph.spans.push_back({y, x, end, value});
            x = end;
        }
    }
    return glyph;
}

FontRasterizer::FontRasterizer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
FontRasterizer::~FontRasterizer() = default;

std::shared_ptr<FontRasterizer> FontRasterizer::Create(const FontRequest& request, std::string* error)
{
    auto fail = [error](std::string message) -> std::shared_ptr<FontRasterizer> {
        if (error)
            *error = std::move(message);
        return nullptr;
    };
    if (request.height == 0 || std::abs(request.height) > MAX_PIXEL_SIZE || request.width < 0 ||
        request.width > MAX_PIXEL_SIZE)
        return fail("font size out of range");

    FontCache& cache = CurrentFontCache();
    // The weight counts only as bold or not, so weights 400 and 500 share a cache entry. The face
    // name is compared exactly, so another spelling of the same face gets its own entry.
    const bool bold = request.weight >= FW_SEMIBOLD;
    const FontCache::Key key{request.faceName, request.height, request.width, bold, request.italic,
                             request.antialiased};
    {
        // The lock is let go before the slow font loading, so other threads can use the cache
        // meanwhile.
        std::lock_guard<std::mutex> guard(cache.m_lock);
        if (auto it = cache.m_fonts.find(key); it != cache.m_fonts.end())
            return it->second;
    }

    std::string why;
    auto face = ResolveFontFace(request.faceName, request.weight, request.italic, &why);
    if (!face)
        return fail(why);

    // From here on an early return releases whatever FreeType objects exist through Impl's
    // destructor.
    auto impl = std::make_unique<Impl>();
    impl->face = *face;
    if (FT_Init_FreeType(&impl->library) != 0)
        return fail("FreeType could not be initialised");
    if (FT_New_Face(impl->library, face->file.c_str(), 0, &impl->ftFace) != 0)
        return fail("FreeType could not load " + face->file);
    FT_Face ft = impl->ftFace;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0)
        return fail(face->file + " is not a scalable font");

    // The platform's cell is the Windows ascent plus descent of the face.
    const long long unitsPerEm = ft->units_per_EM;
    long long ascender = ft->ascender;
    // FreeType gives the descender as negative below the baseline; the Windows descent read
    // further down is already positive.
    long long descender = -ft->descender;
    long long averageWidth = 0;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
        }
        averageWidth = os2->xAvgCharWidth;
    }
    // The sum is a divisor below and must be positive.
    if (ascender + descender <= 0)
        return fail(face->file + " has no vertical metrics");

    FontMetrics& m = impl->metrics;
    int emPixels = 0;
    if (request.height > 0) {
        // The cell height is kept exactly and the em derived from it. With 2048 units per em,
        // ascender 1900 and descender 500, a height of 12 gives an em of 10 (10.24), an ascent of
        // 10 (9.5) and a descent of 2. Taking the descent as the remainder keeps the two adding up
        // to the height.
        m.height = request.height;
        // Whole pixels per em keep the hinting exact, as the platform's rasteriser did.
        emPixels = std::max(1, RoundDiv(request.height * unitsPerEm, ascender + descender));
        m.ascent = RoundDiv(request.height * ascender, ascender + descender);
        m.descent = m.height - m.ascent;
    } else {
        // Here the em is given and the cell follows: with the same face, -10 gives ascent 9,
        // descent 2 and height 11.
        emPixels = -request.height;
        m.ascent = RoundDiv(emPixels * ascender, unitsPerEm);
        m.descent = RoundDiv(emPixels * descender, unitsPerEm);
        m.height = m.ascent + m.descent;
    }
    m.internalLeading = std::max(0, m.height - emPixels);
    int xPixels = emPixels;
    // Stretches only horizontally, so that the average character comes out at the requested width.
    // A face without an average width keeps its proportions.
    if (request.width > 0 && averageWidth > 0)
        xPixels = std::max(1, RoundDiv(request.width * unitsPerEm, averageWidth));
    if (FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(xPixels), static_cast<FT_UInt>(emPixels)) != 0)
        return fail("FreeType could not size " + face->file);
    m.averageCharWidth = request.width > 0 ? request.width
                                           : (averageWidth > 0 ? RoundDiv(averageWidth * xPixels, unitsPerEm) : 0);
    m.maxCharWidth = RoundDiv(static_cast<long long>(ft->max_advance_width) * xPixels, unitsPerEm);

    if (request.antialiased) {
        // Embedded bitmaps are skipped in both modes, so glyphs come from the outlines. The load
        // target picks the hinting that suits the render mode, and the two must be changed
        // together.
        impl->loadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
        impl->renderMode = FT_RENDER_MODE_LIGHT;
    } else {
        impl->loadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP;
        impl->renderMode = FT_RENDER_MODE_MONO;
    }

    static std::atomic<std::uint64_t> serials{0};
    // Serials start at 1, so 0 is never that of a finished rasteriser.
    impl->serial = ++serials;
    std::shared_ptr<FontRasterizer> rasterizer(new FontRasterizer(std::move(impl)));
    std::lock_guard<std::mutex> guard(cache.m_lock);
    // At 64 entries the whole cache is dropped. Fonts still in use live on through their shared
    // pointers, but asking for them again builds a new rasteriser with a new serial.
    if (cache.m_fonts.size() >= 64)
        cache.m_fonts.clear();
    // If another thread added the same key in the meantime, emplace keeps that one and this
    // rasteriser is discarded, so both callers share one glyph cache.
    return cache.m_fonts.emplace(key, rasterizer).first->second;
}

namespace {
std::atomic<FontCache*> g_installedFontCache{nullptr};
} // namespace

std::size_t FontCache::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fonts.size();
}

FontCache& CurrentFontCache()
{
    if (FontCache* installed = g_installedFontCache.load())
        return *installed;
    static FontCache fallback;
    return fallback;
}

// Only the address is kept, so the cache must outlive this object. Nested scopes must end in
// reverse order, or a wrong cache is put back.
ScopedFontCache::ScopedFontCache(FontCache& cache) : m_previous(g_installedFontCache.exchange(&cache)) {}

ScopedFontCache::~ScopedFontCache()
{
    g_installedFontCache.store(m_previous);
}

const ResolvedFace& FontRasterizer::Face() const { return m_impl->face; }
const FontMetrics& FontRasterizer::Metrics() const { return m_impl->metrics; }
std::uint64_t FontRasterizer::Serial() const { return m_impl->serial; }
bool FontRasterizer::Thresholded() const { return m_impl->renderMode == FT_RENDER_MODE_MONO; }

const GlyphImage& FontRasterizer::Glyph(wchar_t ch) const
{
    // The sign check matters where wchar_t is signed: a negative value must not become an index.
    const bool latin = ch >= 0 && static_cast<std::size_t>(ch) < m_impl->latin.size();
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished glyph.
    if (latin)
        if (const GlyphImage* known = m_impl->latin[static_cast<std::size_t>(ch)].load(std::memory_order_acquire))
            return *known;
    // Held through both lookup and rendering, so a character is rendered once even when several
    // threads ask for it together.
    std::lock_guard<std::mutex> guard(m_impl->lock);
    auto it = m_impl->glyphs.find(ch);
    if (it == m_impl->glyphs.end())
        it = m_impl->glyphs.emplace(ch, m_impl->Render(ch)).first;
    if (latin)
        m_impl->latin[static_cast<std::size_t>(ch)].store(&it->second, std::memory_order_release);
    return it->second;  // elements of an unordered_map keep their address
}

SIZE FontRasterizer::MeasureText(std::wstring_view text) const
{
    // Summed in a wide type and capped, so a very long text cannot wrap to a negative width.
    long long width = 0;
    for (wchar_t ch : text)
        width += Glyph(ch).advance;
    return SIZE{static_cast<LONG>(std::min<long long>(width, 0x7FFFFFFF)), m_impl->metrics.height};
}

TextMask FontRasterizer::RenderText(std::wstring_view text) const
{
    TextMask mask;
    const SIZE size = MeasureText(text);
    mask.width = size.cx;
    mask.height = size.cy;
    mask.baseline = m_impl->metrics.ascent;
    // Empty text gives a mask of width 0 with no pixels, though its height is still the cell's.
    mask.coverage.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    int pen = 0;
    for (wchar_t ch : text) {
        const GlyphImage& glyph = Glyph(ch);
        for (int gy = 0; gy < glyph.height; ++gy) {
            // With a baseline of 10 and a top of -9 the glyph's first row lands on mask row 1.
            const int y = mask.baseline + glyph.top + gy;
            if (y < 0 || y >= mask.height)
                continue;
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int x = pen + glyph.left + gx;
                if (x < 0 || x >= mask.width)
                    continue;
                std::uint8_t& cell = mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
                // Neighbouring glyphs can overlap; the larger coverage wins, so a glyph's blank
                // pixels do not erase earlier ink.
                cell = std::max(cell, glyph.coverage[static_cast<std::size_t>(gy) * glyph.width + gx]);
            }
        }
        pen += glyph.advance;
    }
    return mask;
}
