#include "res/LoadResourceBitmap.h"

#include "res/ArtworkResources.h"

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
    return true;
}

CBitmap LoadResourceBitmap(int id)
{
    CBitmap bitmap;
    LoadResourceBitmap(bitmap, id);
    return bitmap;
}
