// Glyph rendering with FreeType.
#include "platform/gdi/FontRasterizer.h"

struct CFontRasterizer::Impl {
    FontRequest request;
    ResolvedFace face;
    FontMetrics metrics;
    GlyphImage empty;
};

std::optional<ResolvedFace> ResolveFontFace(std::wstring_view, int, bool, std::string* error)
{
    if (error)
        *error = "not implemented yet";
    return std::nullopt;
}

CFontRasterizer::CFontRasterizer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CFontRasterizer::~CFontRasterizer() = default;

std::shared_ptr<CFontRasterizer> CFontRasterizer::Create(const FontRequest&, std::string* error)
{
    if (error)
        *error = "not implemented yet";
    return nullptr;
}

const FontRequest& CFontRasterizer::Request() const { return m_impl->request; }
const ResolvedFace& CFontRasterizer::Face() const { return m_impl->face; }
const FontMetrics& CFontRasterizer::Metrics() const { return m_impl->metrics; }
const GlyphImage& CFontRasterizer::Glyph(wchar_t) const { return m_impl->empty; }
SIZE CFontRasterizer::MeasureText(std::wstring_view) const { return SIZE{}; }
TextMask CFontRasterizer::RenderText(std::wstring_view) const { return TextMask{}; }
