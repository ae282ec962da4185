#include "res/LoadResourceBitmap.h"

#include "res/ArtworkResources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The embedded pixels are read once, into a bitmap the caller keeps. Their pages of the
// executable (read-only, backed by the file) need not stay resident: 3 MB of them would
// otherwise count in the program's memory for good. The whole blob is let go, not only
// the picture just read: a fault maps the cached pages around it too (a whole large
// folio of a freshly written file, a megabyte or more), pictures never read among them.
// A later read faults them in again from the file.
void ReleaseReadPages(const std::uint8_t* data, std::size_t size)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    // Whole pages inside the picture only: the ones at its ends hold its neighbours too.
    const std::uintptr_t begin = (first + page - 1) & ~(page - 1);
    const std::uintptr_t end = (first + size) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

} // namespace

bool LoadResourceBitmap(CBitmap& bitmap, int id)
{
    bitmap.DeleteObject();
    const ArtworkView view = FindArtworkPixels(id);
    if (view.empty())
        return false;
    if (!bitmap.CreateBitmap(view.width, view.height, 1, 32, nullptr))
        return false;
    // Straight into the bitmap's own pixels: one pass, no second copy.
    std::uint32_t* out = bitmap.Bits();
    const std::size_t count = static_cast<std::size_t>(view.width) * view.height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = view.rgb + 3 * i;
        out[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    const std::span<const std::uint8_t> blob = EmbeddedArtworkBlob();
    ReleaseReadPages(blob.data(), blob.size());
    return true;
}

CBitmap LoadResourceBitmap(int id)
{
    CBitmap bitmap;
    LoadResourceBitmap(bitmap, id);
    return bitmap;
}
