#pragma once
// Resamples a picture to another size, for a host that shows the emulated screen
// larger or smaller than it is. Enlarged, each pixel is repeated: crisp, and cheap
// over a large panel. Reduced, each pixel is the average of the source area it
// covers, so a line one pixel thin is dimmed, never dropped. Pure arithmetic on
// 0x00RRGGBB pixels.
#include "platform/display/ScreenPlacement.h"

#include <cstdint>
#include <vector>

class PixelScaler {
public:
    // Prepares the resampling of srcW x srcH pixels into dstW x dstH (each at least 1).
    void Configure(int srcW, int srcH, int dstW, int dstH);
    bool ConfiguredFor(int srcW, int srcH, int dstW, int dstH) const
    {
        return srcW == m_srcW && srcH == m_srcH && dstW == m_dstW && dstH == m_dstH;
    }

    // The destination pixels that read any source pixel of `source` (clipped to the picture).
    PixelRect Affected(const PixelRect& source) const;

    // Draws the destination pixels of `area` (clipped to the destination) from `src`.
    void Scale(const std::uint32_t* src, int srcStride, std::uint32_t* dst, int dstStride, const PixelRect& area) const;

private:
    // For each destination index along one side: the source indexes it reads and their
    // weights, in 256ths that add up to 256 exactly (a plain colour stays itself).
    struct Axis {
        std::vector<int> first;          // first source index
        std::vector<int> count;          // how many
        std::vector<int> weightAt;       // where its weights start in `weights`
        std::vector<std::uint16_t> weights;
        bool single = true;              // one source per destination index everywhere
        void Build(int src, int dst);
    };
    Axis m_x;
    Axis m_y;
    int m_srcW = 0;
    int m_srcH = 0;
    int m_dstW = 0;
    int m_dstH = 0;
};
