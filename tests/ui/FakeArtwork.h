/*
 * Supplies the artwork for drawing tests from memory, making each picture on demand. Picture looks
 * up an id, has Make build it on first use from the Flat, Dial or Plate shapes, and keeps it in
 * m_pictures for later calls. Dials and plates carry the key colour at their edges or corners, so
 * a test can also see whether the background shows through there.
 */
#pragma once
// Plain test pictures at the catalogue's sizes: every colour known, so a probe can tell which
// picture, and which part of it, lies under a pixel.
#include "platform/gdi/CDC.h"
#include "ui/DashboardColours.h"
#include "ui/ScreenArtwork.h"

#include <map>
#include <memory>
#include <set>

namespace fake {

// Each kind of picture has its own colour, but the size is not coded: ids 143 and 145 share
// GREEN_LAMP_FACE at 134 and 67 pixels.
inline constexpr COLORREF BACKGROUND = RGB(20, 40, 60);
inline constexpr COLORREF DIAL_FACE = RGB(30, 30, 30);
inline constexpr COLORREF GREEN_LAMP_FACE = RGB(0, 90, 0);
inline constexpr COLORREF RED_LAMP_FACE = RGB(90, 0, 0);
inline constexpr COLORREF PLATE = RGB(45, 45, 45);
inline constexpr COLORREF PANEL = RGB(25, 25, 50);
inline constexpr COLORREF LOGO = RGB(200, 180, 0);
inline constexpr COLORREF INFORMATION = RGB(150, 150, 160);

// Button pictures are one flat colour that names their id.
constexpr COLORREF ButtonColour(int id) { return RGB(id & 0xFF, 77, 11); }

class Artwork : public ScreenArtwork {
public:
    // The cache keeps ownership. The returned pointer stays valid while the Artwork lives, since
    // later insertions do not move the bitmaps. The missing set is checked before the cache, so an
    // id added after its picture was made is hidden as well.
    CBitmap* Picture(int id) override
    {
        if (missing.count(id) != 0)
            return nullptr;
        auto found = m_pictures.find(id);
        if (found != m_pictures.end())
            return found->second.get();
        auto made = Make(id);
        // Taken before the move below, which leaves made empty.
        CBitmap* result = made.get();
        // An unknown id is not stored; it goes through Make again on the next call and yields null
        // again.
        if (made)
            m_pictures.emplace(id, std::move(made));
        return result;
    }

    std::set<int> missing; // ids to report as not loadable

private:
    static std::unique_ptr<CBitmap> Flat(int w, int h, COLORREF colour)
    {
        auto b = std::make_unique<CBitmap>();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), PixelFromColor(colour));
        b->CreateBitmap(w, h, 1, 32, pixels.data());
        return b;
    }
    // A disc of `face` on the key colour, like a round dial's picture.
    static std::unique_ptr<CBitmap> Dial(int w, COLORREF face)
    {
        auto b = Flat(w, w, TRANSPARENT_KEY_COLOUR);
        std::uint32_t* p = b->Bits();
        // One pixel less than half the width, so a border of key colour remains: at width 160 r is
        // 79, while column 0 lies 79.5 from the centre.
        const double r = w / 2.0 - 1;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - w / 2.0;
                if (dx * dx + dy * dy <= r * r)
                    p[y * w + x] = PixelFromColor(face);
            }
        return b;
    }
    // A flat plate whose four corner pixels are the key colour.
    static std::unique_ptr<CBitmap> Plate(int w, int h, COLORREF colour)
    {
        auto b = Flat(w, h, colour);
        std::uint32_t* p = b->Bits();
        const std::uint32_t key = PixelFromColor(TRANSPARENT_KEY_COLOUR);
        // For a 74 x 15 plate these are the indices 0, 73, 1036 and 1109.
        p[0] = p[w - 1] = p[(h - 1) * w] = p[h * w - 1] = key;
        return b;
    }

    static std::unique_ptr<CBitmap> Make(int id)
    {
        // Ids that share a dial's case line get identical pictures, so a probe cannot tell 135
        // from 150. Buttons stay distinct, as their ids are below 256 and fit whole into the red
        // channel.
        switch (id) {
        case 191: return Flat(400, 600, BACKGROUND);
        case 135: case 150: return Dial(160, DIAL_FACE);
        case 136: case 149: return Dial(320, DIAL_FACE);
        case 140: case 142: return Dial(67, DIAL_FACE);
        case 139: case 141: return Dial(134, DIAL_FACE);
        case 145: return Dial(67, GREEN_LAMP_FACE);
        case 146: return Dial(67, RED_LAMP_FACE);
        case 143: return Dial(134, GREEN_LAMP_FACE);
        case 144: return Dial(134, RED_LAMP_FACE);
        case 137: return Plate(74, 15, PLATE);
        case 138: return Plate(147, 28, PLATE);
        case 147: return Plate(88, 15, PLATE);
        case 148: return Plate(177, 28, PLATE);
        case 177: return Plate(54, 15, PLATE);
        case 178: return Plate(107, 28, PLATE);
        case 153: return Plate(208, 94, PANEL);
        case 154: return Plate(416, 188, PANEL);
        case 173: return Flat(210, 100, LOGO);
        case 176: return Flat(420, 200, LOGO);
        case 175: return Flat(240, 120, INFORMATION);
        case 174: return Flat(480, 240, INFORMATION);
        case 130: case 189: case 134: case 180: case 132: case 182: return Flat(98, 98, ButtonColour(id));
        case 167: case 165: case 171: case 186: case 169: return Flat(96, 96, ButtonColour(id));
        case 129: case 190: case 133: case 179: case 172: case 131: case 181: case 166: case 170: case 185: case 168:
            return Flat(48, 48, ButtonColour(id));
        default: return nullptr;
        }
    }

    std::map<int, std::unique_ptr<CBitmap>> m_pictures;
};

} // namespace fake
