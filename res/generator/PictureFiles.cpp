/*
 * Turns a picture's packed RGB bytes into a 32-bit bitmap and writes it as a PNG, returning false
 * if either step fails.
 */
#include "res/generator/PictureFiles.h"

#include <cstdio>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngFile.h"

bool WritePicturePng(const std::string& path, const ArtworkPicture& picture)
{
    // One factor is widened first, so the product is not computed in int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(picture.width) * picture.height);
    // Bytes 1, 2, 3 become 0x00010203, with the top byte left zero.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (std::uint32_t{picture.rgb[3 * i]} << 16) | (std::uint32_t{picture.rgb[3 * i + 1]} << 8) |
                    picture.rgb[3 * i + 2];
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(picture.width, picture.height, 1, 32, pixels.data()))
        return false;
    std::string error;
    if (!WritePng(bitmap, path, &error)) {
        std::fprintf(stderr, "kelvane-artgen: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
