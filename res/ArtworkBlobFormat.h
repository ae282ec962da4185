#pragma once
// The layout of the embedded artwork: a small index followed by the pixels of every picture.
//   bytes 0-7   "KVART001"
//   bytes 8-11  picture count n (little-endian, as every number here)
//   then n records of four 32-bit numbers: id, width, height, offset of the pixels from the start
//   then the pixels: rows top to bottom, 3 bytes per pixel in the order red, green, blue.
#include <cstdint>
#include <span>
#include <vector>

struct ArtworkPicture {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3 bytes
};

// A picture found in a blob; rgb points into the blob's bytes.
struct ArtworkView {
    int width = 0;
    int height = 0;
    const std::uint8_t* rgb = nullptr;

    bool empty() const { return rgb == nullptr; }
};

std::vector<std::uint8_t> PackArtwork(std::span<const ArtworkPicture> pictures);

// The picture with this id, or an empty view when the blob lacks it or is malformed (wrong
// magic, a record or its pixels running past the end).
ArtworkView FindInArtworkBlob(std::span<const std::uint8_t> blob, int id);
