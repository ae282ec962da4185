#include "res/LoadResourceBitmap.h"

#include <vector>

#include "res/ArtworkResources.h"

bool LoadResourceBitmap(CBitmap& bitmap, int id)
{
    bitmap.DeleteObject();
    const ArtworkView view = FindArtworkPixels(id);
    if (view.empty())
        return false;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(view.width) * view.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = view.rgb + 3 * i;
        pixels[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return bitmap.CreateBitmap(view.width, view.height, 1, 32, pixels.data());
}

CBitmap LoadResourceBitmap(int id)
{
    CBitmap bitmap;
    LoadResourceBitmap(bitmap, id);
    return bitmap;
}
