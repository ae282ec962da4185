#include "res/generator/PictureFiles.h"

#include <fstream>

// Until the platform's PNG writer is in, a binary PPM under the PNG name's stem.
bool WritePicturePng(const std::string& path, const ArtworkPicture& picture)
{
    std::ofstream out(path.substr(0, path.size() - 4) + ".ppm", std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    return static_cast<bool>(out);
}
