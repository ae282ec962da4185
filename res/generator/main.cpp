// kelvane-artgen: draws every picture of the artwork catalogue.
//   kelvane-artgen --out FILE        writes the embedded artwork file (see ArtworkBlobFormat.h)
//   kelvane-artgen --png-dir DIR     writes each picture as DIR/<id>.png for review
//   kelvane-artgen --icon SIZE FILE  writes the application icon drawn at SIZE x SIZE as a PNG,
//                                    for the desktop's icon theme
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "res/ArtworkCatalogue.h"
#include "platform/gdi/PngFile.h"
#include "res/generator/ArtworkPainter.h"
#include "res/generator/HomeArt.h"
#include "res/generator/PictureFiles.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: kelvane-artgen --out FILE | --png-dir DIR | --icon SIZE FILE\n");
    return 2;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// The application icon painted afresh at size x size on a transparent background, as a
// theme's icons are: the larger ones are drawn, not scaled up from the 64-pixel resource.
int WriteIcon(const std::string& sizeText, const std::string& path)
{
    int size = 0;
    for (char c : sizeText) {
        if (c < '0' || c > '9' || size > 4096)
            return Usage();
        size = size * 10 + (c - '0');
    }
    if (size < 16 || size > 1024)
        return Usage();
    std::string error;
    if (!WriteRgbaPng(PaintApplicationIconRgba(size), size, size, path, &error)) {
        std::fprintf(stderr, "kelvane-artgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--icon") == 0) {
        if (argc != 4)
            return Usage();
        try {
            return WriteIcon(argv[2], argv[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelvane-artgen: %s\n", e.what());
            return 1;
        }
    }

    std::string outPath, pngDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outPath = argv[++i];
        else if (std::strcmp(argv[i], "--png-dir") == 0 && i + 1 < argc)
            pngDir = argv[++i];
        else
            return Usage();
    }
    if (outPath.empty() == pngDir.empty())
        return Usage();

    try {
        std::vector<ArtworkPicture> pictures;
        for (const ArtworkEntry& entry : ArtworkCatalogue())
            pictures.push_back(PaintArtwork(entry));

        if (!outPath.empty()) {
            // Written under a temporary name first, so an interrupted build never leaves a
            // truncated file that looks up to date.
            const std::string temporary = outPath + ".tmp";
            if (!WriteFile(temporary, PackArtwork(pictures)) || std::rename(temporary.c_str(), outPath.c_str()) != 0) {
                std::fprintf(stderr, "kelvane-artgen: cannot write %s\n", outPath.c_str());
                return 1;
            }
        }
        if (!pngDir.empty())
            std::filesystem::create_directories(pngDir);
        for (const ArtworkPicture& picture : pictures)
            if (!pngDir.empty() && !WritePicturePng(pngDir + "/" + std::to_string(picture.id) + ".png", picture)) {
                std::fprintf(stderr, "kelvane-artgen: cannot write %s/%d.png\n", pngDir.c_str(), picture.id);
                return 1;
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
