/*
 * Resamples parts of a picture through tables that are built once per pair of sizes. Configure
 * fills one Axis per direction, listing for each destination index the source pixels it reads and
 * their weights. Affected searches those tables from source to destination, and Scale uses them
 * the other way to compute pixels. Before Configure the sizes are 0, so both clip to nothing.
 */
#include "platform/display/PixelScaler.h"

#include <algorithm>
#include <cstring>

void PixelScaler::Axis::Build(int src, int dst)
{
    first.assign(static_cast<std::size_t>(dst), 0);
    count.assign(static_cast<std::size_t>(dst), 1);
    weightAt.assign(static_cast<std::size_t>(dst), 0);
    weights.clear();
    // Decided per axis, so a picture may be repeated in one direction and averaged in the other.
    single = dst >= src;
    for (int d = 0; d < dst; ++d) {
        weightAt[d] = static_cast<int>(weights.size());
        // From 2 pixels to 3, the centres give sources 0, 1, 1.
        if (single) {
            // The source pixel under the destination pixel's centre.
            first[d] = std::min(src - 1, static_cast<int>((2LL * d + 1) * src / (2LL * dst)));
            // A full weight lets the averaging loop in Scale handle this axis when only the other
            // one is reduced.
            weights.push_back(256);
            continue;
        }
        // In units where a source pixel is dst long and a destination pixel src long,
        // destination d spans [d*src, (d+1)*src); each source pixel weighs its overlap.
        const long long from = static_cast<long long>(d) * src;
        const long long to = from + src;
        // The end is rounded up to include a partly covered pixel. From 3 pixels to 2, destination
        // 0 spans [0, 3) and reads sources 0 and 1 with overlaps 2 and 1, which become weights 171
        // and 85.
        const int i0 = static_cast<int>(from / dst);
        const int i1 = static_cast<int>(std::min<long long>(src, (to + dst - 1) / dst));
        first[d] = i0;
        count[d] = i1 - i0;
        int total = 0;
        std::size_t largest = weights.size();
        for (int i = i0; i < i1; ++i) {
            const long long overlap =
                std::min<long long>((i + 1LL) * dst, to) - std::max<long long>(static_cast<long long>(i) * dst, from);
            const int w = static_cast<int>((overlap * 256 + src / 2) / src);
            weights.push_back(static_cast<std::uint16_t>(w));
            total += w;
            if (w > weights[largest])
                largest = weights.size() - 1;
        }
        // Rounding can miss 256, and the largest weight absorbs the difference where it shows
        // least. From 3 pixels to 1, three weights of 85 make 255, so the first becomes 86.
        weights[largest] = static_cast<std::uint16_t>(weights[largest] + 256 - total);
    }
}

void PixelScaler::Configure(int srcW, int srcH, int dstW, int dstH)
{
    // Lets a caller configure before every draw without rebuilding the tables.
    if (ConfiguredFor(srcW, srcH, dstW, dstH))
        return;
    // A size of 0 would make Build divide by zero.
    m_srcW = std::max(1, srcW);
    m_srcH = std::max(1, srcH);
    m_dstW = std::max(1, dstW);
    m_dstH = std::max(1, dstH);
    m_x.Build(m_srcW, m_dstW);
    m_y.Build(m_srcH, m_dstH);
}

namespace {

// The destination indexes [lo, hi) whose sources meet [from, to).
void AffectedRange(const std::vector<int>& first, const std::vector<int>& count, int from, int to, int* lo, int* hi)
{
    // Both scans rely on the source ranges starting and ending in ascending order. From 3 pixels
    // to 2, source [1, 2) is read by both destinations, so the result is [0, 2).
    const int n = static_cast<int>(first.size());
    int d = 0;
    while (d < n && first[d] + count[d] <= from)
        ++d;
    *lo = d;
    while (d < n && first[d] < to)
        ++d;
    *hi = d;
}

} // namespace

PixelRect PixelScaler::Affected(const PixelRect& source) const
{
    const int x0 = std::max(0, source.x);
    const int y0 = std::max(0, source.y);
    const int x1 = std::min(m_srcW, source.x + source.w);
    const int y1 = std::min(m_srcH, source.y + source.h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    int left = 0, right = 0, top = 0, bottom = 0;
    AffectedRange(m_x.first, m_x.count, x0, x1, &left, &right);
    AffectedRange(m_y.first, m_y.count, y0, y1, &top, &bottom);
    return {left, top, right - left, bottom - top};
}

void PixelScaler::Scale(const std::uint32_t* src, int srcStride, std::uint32_t* dst, int dstStride,
                        const PixelRect& area) const
{
    const int x0 = std::max(0, area.x);
    const int y0 = std::max(0, area.y);
    const int x1 = std::min(m_dstW, area.x + area.w);
    const int y1 = std::min(m_dstH, area.y + area.h);
    if (x1 <= x0 || y1 <= y0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* out = dst + static_cast<std::size_t>(y) * dstStride;
        if (m_y.single) {
            const int row = m_y.first[y];
            // Only a row written in this call may be repeated; the one above the area could hold
            // old pixels.
            if (y > y0 && m_y.first[y - 1] == row) { // a repeated row
                std::memcpy(out + x0, out - dstStride + x0, rowBytes);
                continue;
            }
            const std::uint32_t* in = src + static_cast<std::size_t>(row) * srcStride;
            if (m_x.single) {
                for (int x = x0; x < x1; ++x)
                    out[x] = in[m_x.first[x]];
                continue;
            }
        }
        const int rows = m_y.count[y];
        const std::uint16_t* wy = m_y.weights.data() + m_y.weightAt[y];
        for (int x = x0; x < x1; ++x) {
            const int cols = m_x.count[x];
            const std::uint16_t* wx = m_x.weights.data() + m_x.weightAt[x];
            std::uint32_t r = 0, g = 0, b = 0;
            for (int j = 0; j < rows; ++j) {
                const std::uint32_t* in =
                    src + static_cast<std::size_t>(m_y.first[y] + j) * srcStride + m_x.first[x];
                for (int i = 0; i < cols; ++i) {
                    // The weight products of one pixel add up to 65536, so a channel sum is at
                    // most 65536 * 255 and fits 32 bits.
                    const std::uint32_t w = static_cast<std::uint32_t>(wy[j]) * wx[i];
                    const std::uint32_t p = in[i];
                    r += w * (p >> 16 & 0xFF);
                    g += w * (p >> 8 & 0xFF);
                    b += w * (p & 0xFF);
                }
            }
            // Adding 32768, half of 65536, rounds to nearest: equal parts of 0 and 255 give 128.
            // The top byte comes out 0.
            out[x] = (r + 32768) >> 16 << 16 | (g + 32768) >> 16 << 8 | (b + 32768) >> 16;
        }
    }
}
