// Text on the context: ExtTextOutW, DrawTextW and measuring.
#include "platform/gdi/CDC.h"

#include "platform/gdi/FontRasterizer.h"
#include "platform/gdi/RasterTarget.h"
#include "platform/gdi/RecentlyDrawn.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Clip {
    long long left, top, right, bottom;
    bool Contains(long long x, long long y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Clip ClipTo(const RasterTarget& target, const RECT* rect)
{
    Clip clip{0, 0, target.Width(), target.Height()};
    if (rect) {
        clip.left = std::max<long long>(clip.left, rect->left);
        clip.top = std::max<long long>(clip.top, rect->top);
        clip.right = std::min<long long>(clip.right, rect->right);
        clip.bottom = std::min<long long>(clip.bottom, rect->bottom);
    }
    return clip;
}

// The text clip within one rectangle of the context's clip.
Clip Within(Clip clip, const RECT& r)
{
    clip.left = std::max<long long>(clip.left, r.left);
    clip.top = std::max<long long>(clip.top, r.top);
    clip.right = std::min<long long>(clip.right, r.right);
    clip.bottom = std::min<long long>(clip.bottom, r.bottom);
    return clip;
}

struct RunStyle {
    COLORREF text;
    COLORREF background;
    bool opaque;
    bool underline;
    bool strikeOut;
};

// The pixels a run may have changed, as one rectangle.
struct Box {
    long long left = 0, top = 0, right = 0, bottom = 0;
    void Add(long long l, long long t, long long r, long long b)
    {
        if (l >= r || t >= b)
            return;
        if (left >= right) {
            *this = {l, t, r, b};
            return;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
};

// A run of thresholded text as the runs of its ink row by row, kept per thread by font and
// text: the labels and a plate's unchanged text are drawn again tick after tick, and filling
// the runs of the whole text costs a fraction of drawing glyph after glyph. Every pixel a
// glyph covers takes the text colour, whatever covers it first, so the runs give the same
// pixels.
struct InkRun {
    std::int32_t first = 0, end = 0; // columns [first, end) from the pen's start
};
struct RunPicture {
    std::uint64_t font = 0;
    std::size_t hash = 0;
    std::wstring text;
    bool usable = false;      // every glyph thresholded
    long long advance = 0;    // the run's width
    long long top = 0;        // the first row's distance from the baseline
    // Row r (from `top`) holds runs [rowStart[r], rowStart[r + 1]), left to right, apart.
    std::vector<std::uint32_t> rowStart;
    std::vector<InkRun> runs;
    // Each glyph's box from the pen's start on the baseline: what the run counts as drawn.
    std::vector<std::array<long long, 4>> boxes;
};

void MakeRunPicture(RunPicture& p, const FontRasterizer& font, std::wstring_view text)
{
    p.usable = true;
    p.advance = 0;
    p.boxes.clear();
    p.rowStart.clear();
    p.runs.clear();
    // Every glyph's runs, by row from the baseline.
    struct Placed {
        long long row, first, end;
    };
    std::vector<Placed> placed;
    for (wchar_t ch : text) {
        const GlyphImage& glyph = font.Glyph(ch);
        const long long l = p.advance + glyph.left, t = glyph.top;
        p.boxes.push_back({l, t, l + glyph.width, t + glyph.height});
        for (const GlyphSpan& span : glyph.spans) {
            if (span.coverage != 255) {
                p.usable = false;
                return;
            }
            placed.push_back({t + span.row, l + span.first, l + span.end});
        }
        p.advance += glyph.advance;
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.first < b.first;
    });
    p.top = placed.empty() ? 0 : placed.front().row;
    const long long rows = placed.empty() ? 0 : placed.back().row - p.top + 1;
    p.rowStart.assign(static_cast<std::size_t>(rows) + 1, 0);
    std::size_t k = 0;
    for (long long r = 0; r < rows; ++r) {
        p.rowStart[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(p.runs.size());
        for (; k < placed.size() && placed[k].row == p.top + r; ++k) {
            // Runs that touch or overlap (glyphs that meet) become one.
            if (p.runs.size() > p.rowStart[static_cast<std::size_t>(r)] && placed[k].first <= p.runs.back().end)
                p.runs.back().end = std::max<std::int32_t>(p.runs.back().end, static_cast<std::int32_t>(placed[k].end));
            else
                p.runs.push_back({static_cast<std::int32_t>(placed[k].first), static_cast<std::int32_t>(placed[k].end)});
        }
    }
    p.rowStart[static_cast<std::size_t>(rows)] = static_cast<std::uint32_t>(p.runs.size());
}

constexpr std::size_t KEPT_RUNS = 48;

const RunPicture& KeptRunPicture(const FontRasterizer& font, std::wstring_view text)
{
    thread_local RecentlyDrawn<RunPicture, KEPT_RUNS> kept;
    const std::uint64_t serial = font.Serial();
    const std::size_t hash = std::hash<std::wstring_view>{}(text);
    if (const RunPicture* found =
            kept.Find([&](const RunPicture& p) { return p.hash == hash && p.font == serial && p.text == text; }))
        return *found;
    RunPicture& p = kept.Replace();
    p.font = serial;
    p.hash = hash;
    p.text.assign(text);
    MakeRunPicture(p, font, text);
    return p;
}

// The kept run with its pen's start at `x` on `baseline`, within the clip, in `foreground`.
void DrawRunPicture(RasterTarget& target, const RunPicture& p, long long x, long long baseline,
                    std::uint32_t foreground, const Clip& clip, Box& drawn)
{
    for (const auto& b : p.boxes)
        drawn.Add(std::max(x + b[0], clip.left), std::max(baseline + b[1], clip.top), std::min(x + b[2], clip.right),
                  std::min(baseline + b[3], clip.bottom));
    const long long top = baseline + p.top;
    const long long rows = static_cast<long long>(p.rowStart.size()) - 1;
    const long long r0 = std::max<long long>(clip.top - top, 0), r1 = std::min(clip.bottom - top, rows);
    const long long c0 = clip.left - x, c1 = clip.right - x;
    for (long long r = r0; r < r1; ++r) {
        std::uint32_t* row = target.Row(top + r);
        for (std::uint32_t k = p.rowStart[static_cast<std::size_t>(r)]; k < p.rowStart[static_cast<std::size_t>(r) + 1];
             ++k) {
            const long long a = std::max<long long>(p.runs[k].first, c0), b = std::min<long long>(p.runs[k].end, c1);
            for (long long i = a; i < b; ++i)
                row[x + i] = foreground;
        }
    }
}

// Draws one run with its cell's top-left corner at (x, y); returns its advance width and adds
// what it drew to `drawn`.
long long DrawRun(RasterTarget& target, const FontRasterizer& font, long long x, long long y,
                  std::wstring_view text, const int* dx, const RunStyle& style, const Clip& clip, Box& drawn)
{
    const FontMetrics& metrics = font.Metrics();
    if (dx == nullptr && !style.opaque && !style.underline && !style.strikeOut && font.Thresholded()) {
        const RunPicture& picture = KeptRunPicture(font, text);
        if (picture.usable) {
            DrawRunPicture(target, picture, x, y + metrics.ascent, target.ValueOf(style.text), clip, drawn);
            return picture.advance;
        }
    }
    // The run's glyphs, looked up once (on the stack for a plate's or a label's text).
    constexpr std::size_t KEPT = 64;
    std::array<const GlyphImage*, KEPT> kept;
    std::vector<const GlyphImage*> more;
    const GlyphImage** glyphs = kept.data();
    if (text.size() > KEPT) {
        more.resize(text.size());
        glyphs = more.data();
    }
    long long width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        glyphs[i] = &font.Glyph(text[i]);
        width += dx ? dx[i] : glyphs[i]->advance;
    }
    const std::uint32_t background = target.ValueOf(style.background);
    const std::uint32_t foreground = target.ValueOf(style.text);
    auto fill = [&](long long left, long long top, long long right, long long bottom, std::uint32_t value) {
        const long long l = std::max(left, clip.left), t = std::max(top, clip.top);
        const long long r = std::min(right, clip.right), b = std::min(bottom, clip.bottom);
        target.FillRect(l, t, r, b, value);
        drawn.Add(l, t, r, b);
    };
    if (style.opaque)
        fill(x, y, x + width, y + metrics.height, background);

    const long long baseline = y + metrics.ascent;
    long long pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const GlyphImage& glyph = *glyphs[i];
        // The glyph's rows and columns inside the clip, worked out once per glyph.
        const long long left = pen + glyph.left;
        const long long top = baseline + glyph.top;
        const int gx0 = static_cast<int>(std::clamp<long long>(clip.left - left, 0, glyph.width));
        const int gx1 = static_cast<int>(std::clamp<long long>(clip.right - left, 0, glyph.width));
        const int gy0 = static_cast<int>(std::clamp<long long>(clip.top - top, 0, glyph.height));
        const int gy1 = static_cast<int>(std::clamp<long long>(clip.bottom - top, 0, glyph.height));
        drawn.Add(left + gx0, top + gy0, left + gx1, top + gy1);
        // Full coverage takes the text colour, part coverage mixes it in: a span at a time.
        for (const GlyphSpan& span : glyph.spans) {
            if (span.row < gy0 || span.row >= gy1)
                continue;
            const int from = std::max(span.first, gx0), to = std::min(span.end, gx1);
            if (from >= to)
                continue;
            const long long py = top + span.row;
            if (span.coverage == 255) {
                target.FillSpan(left + from, left + to, py, foreground);
                continue;
            }
            for (int gx = from; gx < to; ++gx)
                target.Blend(left + gx, py, style.text, span.coverage);
        }
        pen += dx ? dx[i] : glyph.advance;
    }
    const long long thickness = std::max(1, metrics.height / 16);
    if (style.underline) {
        const long long top = std::min<long long>(baseline + 1, y + metrics.height - thickness);
        fill(x, top, x + width, top + thickness, foreground);
    }
    if (style.strikeOut) {
        const long long top = baseline - metrics.ascent / 3;
        fill(x, top, x + width, top + thickness, foreground);
    }
    return width;
}

// Up to `count` characters or the first zero; the whole zero-ended string for a negative count.
std::wstring_view TextOf(const wchar_t* text, long long count)
{
    if (text == nullptr)
        return {};
    std::size_t length = 0;
    if (count < 0)
        return std::wstring_view(text, std::wcslen(text));
    while (static_cast<long long>(length) < count && text[length] != L'\0')
        ++length;
    return std::wstring_view(text, length);
}

// The lines of a DrawTextW call: broken at "\n" (carriage returns dropped) unless single-line,
// and at spaces where a word would pass the right edge with DT_WORDBREAK.
std::vector<std::wstring> LayoutLines(std::wstring_view text, UINT format, const FontRasterizer& font,
                                      long long maxWidth)
{
    std::vector<std::wstring> paragraphs(1);
    for (wchar_t ch : text) {
        if (ch == L'\r')
            continue;
        if (ch == L'\n') {
            if (!(format & DT_SINGLELINE))
                paragraphs.emplace_back();
            continue;
        }
        paragraphs.back().push_back(ch);
    }
    if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK))
        return paragraphs;

    std::vector<std::wstring> lines;
    for (const std::wstring& paragraph : paragraphs) {
        std::wstring line;
        std::size_t pos = 0;
        do {
            const std::size_t space = paragraph.find(L' ', pos);
            const std::wstring word = paragraph.substr(pos, space == std::wstring::npos ? std::wstring::npos : space - pos);
            const std::wstring candidate = line.empty() ? word : line + L' ' + word;
            if (!line.empty() && font.MeasureText(candidate).cx > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            pos = space == std::wstring::npos ? paragraph.size() + 1 : space + 1;
        } while (pos <= paragraph.size());
        lines.push_back(line);
    }
    return lines;
}

} // namespace

bool CDC::ExtTextOutW(int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count,
                      const int* dx)
{
    if (!m_bCreated || !m_surface)
        return false;
    RasterTarget target(*m_surface);
    if ((options & ETO_OPAQUE) && rect != nullptr) {
        if (!m_bClipped) {
            target.FillRect(rect->left, rect->top, rect->right, rect->bottom, target.ValueOf(m_crBk));
        } else {
            for (const RECT& r : m_clipRects) {
                const Clip part = Within(ClipTo(target, rect), r);
                target.FillRect(part.left, part.top, part.right, part.bottom, target.ValueOf(m_crBk));
            }
        }
        AddBounds(rect->left, rect->top, rect->right, rect->bottom);
    }
    const std::wstring_view run = TextOf(text, count);
    if (run.empty())
        return true;
    if (!m_fontRasterizer)
        return false;
    const RunStyle style{m_crText, m_crBk, m_nBkMode == OPAQUE, m_logFont.lfUnderline != 0,
                         m_logFont.lfStrikeOut != 0};
    Box drawn;
    const Clip clip = ClipTo(target, (options & ETO_CLIPPED) ? rect : nullptr);
    if (!m_bClipped) {
        DrawRun(target, *m_fontRasterizer, x, y, run, dx, style, clip, drawn);
    } else {
        // Once within each clip rectangle: they do not overlap, so no pixel is blended twice.
        for (const RECT& r : m_clipRects)
            DrawRun(target, *m_fontRasterizer, x, y, run, dx, style, Within(clip, r), drawn);
    }
    AddBounds(drawn.left, drawn.top, drawn.right, drawn.bottom);
    return true;
}

int CDC::DrawTextW(const wchar_t* text, int count, RECT* rect, UINT format)
{
    if (!m_bCreated || rect == nullptr || !m_fontRasterizer)
        return 0;
    const FontRasterizer& font = *m_fontRasterizer;
    const long long lineHeight = font.Metrics().height;
    const long long rectWidth = static_cast<long long>(rect->right) - rect->left;
    const long long rectHeight = static_cast<long long>(rect->bottom) - rect->top;
    // A text with no line break that is not broken at words is its one line, as it is.
    const std::wstring_view whole = TextOf(text, count);
    const bool oneLine = ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) &&
                         whole.find_first_of(L"\r\n") == std::wstring_view::npos;
    std::vector<std::wstring> laidOut;
    if (!oneLine)
        laidOut = LayoutLines(whole, format, font, rectWidth);
    const std::size_t lineCount = oneLine ? 1 : laidOut.size();
    auto lineAt = [&](std::size_t i) { return oneLine ? whole : std::wstring_view(laidOut[i]); };
    const long long textHeight = lineHeight * static_cast<long long>(lineCount);

    if (format & DT_CALCRECT) {
        long long widest = 0;
        for (std::size_t i = 0; i < lineCount; ++i)
            widest = std::max<long long>(widest, font.MeasureText(lineAt(i)).cx);
        rect->right = static_cast<LONG>(rect->left + widest);
        rect->bottom = static_cast<LONG>(rect->top + textHeight);
        return static_cast<int>(textHeight);
    }

    long long top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rectHeight - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    if (m_surface) {
        RasterTarget target(*m_surface);
        const Clip clip = ClipTo(target, (format & DT_NOCLIP) ? nullptr : rect);
        const RunStyle style{m_crText, m_crBk, m_nBkMode == OPAQUE, m_logFont.lfUnderline != 0,
                             m_logFont.lfStrikeOut != 0};
        long long y = top;
        Box drawn;
        for (std::size_t i = 0; i < lineCount; ++i) {
            const std::wstring_view line = lineAt(i);
            const long long width = font.MeasureText(line).cx;
            long long x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (rectWidth - width) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - width;
            if (!m_bClipped) {
                DrawRun(target, font, x, y, line, nullptr, style, clip, drawn);
            } else {
                for (const RECT& r : m_clipRects)
                    DrawRun(target, font, x, y, line, nullptr, style, Within(clip, r), drawn);
            }
            y += lineHeight;
        }
        AddBounds(drawn.left, drawn.top, drawn.right, drawn.bottom);
    }
    const long long result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
        ? top + textHeight - rect->top
        : textHeight;
    return static_cast<int>(result);
}

SIZE CDC::GetTextExtentPoint32W(const wchar_t* text, int count) const
{
    if (!m_bCreated || !m_fontRasterizer)
        return SIZE{};
    return m_fontRasterizer->MeasureText(TextOf(text, count));
}

bool CDC::GetTextMetricsW(TEXTMETRICW* metrics) const
{
    if (!m_bCreated || !m_fontRasterizer || metrics == nullptr)
        return false;
    const FontMetrics& m = m_fontRasterizer->Metrics();
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmAveCharWidth = m.averageCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmWeight = m_logFont.lfWeight;
    metrics->tmItalic = m_logFont.lfItalic;
    metrics->tmUnderlined = m_logFont.lfUnderline;
    metrics->tmStruckOut = m_logFont.lfStrikeOut;
    metrics->tmPitchAndFamily = m_logFont.lfPitchAndFamily;
    return true;
}
