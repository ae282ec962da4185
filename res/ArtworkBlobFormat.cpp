/*
 * Writes and reads the artwork blob. PackArtwork checks and sums every picture's size first, then
 * fills one buffer of exactly that length; FindInArtworkBlob scans the index and returns a view
 * into the caller's bytes, which must outlive it. Numbers pass through PutU32 and GetU32 byte by
 * byte, so the host's byte order does not matter. Neither checks its range: the callers do that
 * beforehand.
 */
#include "res/ArtworkBlobFormat.h"

#include <cstring>
#include <stdexcept>

namespace {

constexpr char MAGIC[8] = {'K', 'V', 'A', 'R', 'T', '0', '0', '1'};
constexpr std::size_t HEADER_SIZE = 12;
constexpr std::size_t RECORD_SIZE = 16;

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return value;
}

} // namespace

std::vector<std::uint8_t> PackArtwork(std::span<const ArtworkPicture> pictures)
{
    std::size_t total = HEADER_SIZE + RECORD_SIZE * pictures.size();
    for (const ArtworkPicture& p : pictures) {
        if (p.width <= 0 || p.height <= 0 ||
            p.rgb.size() != static_cast<std::size_t>(p.width) * p.height * 3)
            throw std::invalid_argument("artwork picture " + std::to_string(p.id) +
                                        " has pixels that do not match its size");
        total += p.rgb.size();
    }
    // Offsets are stored in 32 bits; with the total inside that range, each of them fits.
    if (total > UINT32_MAX)
        throw std::length_error("artwork blob too large");

    std::vector<std::uint8_t> out(total);
    std::memcpy(out.data(), MAGIC, sizeof MAGIC);
    PutU32(out, 8, static_cast<std::uint32_t>(pictures.size()));
    // Pixels start right after the index: for two pictures at 12 + 16 * 2 = 44, and if the first
    // is 2 x 1 pixels (6 bytes), the second starts at 50.
    std::size_t offset = HEADER_SIZE + RECORD_SIZE * pictures.size();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const ArtworkPicture& p = pictures[i];
        const std::size_t record = HEADER_SIZE + RECORD_SIZE * i;
        PutU32(out, record, static_cast<std::uint32_t>(p.id));
        PutU32(out, record + 4, static_cast<std::uint32_t>(p.width));
        PutU32(out, record + 8, static_cast<std::uint32_t>(p.height));
        PutU32(out, record + 12, static_cast<std::uint32_t>(offset));
        std::memcpy(out.data() + offset, p.rgb.data(), p.rgb.size());
        offset += p.rgb.size();
    }
    return out;
}

ArtworkView FindInArtworkBlob(std::span<const std::uint8_t> blob, int id)
{
    if (blob.size() < HEADER_SIZE || std::memcmp(blob.data(), MAGIC, sizeof MAGIC) != 0)
        return {};
    // Held in 64 bits so that 16 * count cannot wrap, whatever number the blob claims.
    const std::uint64_t count = GetU32(blob, 8);
    if (HEADER_SIZE + RECORD_SIZE * count > blob.size())
        return {};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = HEADER_SIZE + RECORD_SIZE * i;
        if (GetU32(blob, record) != static_cast<std::uint32_t>(id))
            continue;
        const std::uint64_t width = GetU32(blob, record + 4);
        const std::uint64_t height = GetU32(blob, record + 8);
        const std::uint64_t offset = GetU32(blob, record + 12);
        // The side limit keeps both casts to int in range and width * height * 3 below 2^32, so
        // the 64-bit sum cannot wrap.
        if (width == 0 || height == 0 || width > 0x8000 || height > 0x8000 ||
            offset + width * height * 3 > blob.size())
            return {};
        return {static_cast<int>(width), static_cast<int>(height), blob.data() + offset};
    }
    return {};
}
