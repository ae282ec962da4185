#pragma once
// The screens' picture resources, chosen between the small and the large set.

inline constexpr int BACKGROUND_ID = 191; // one picture for both sets

struct DetailArtworkIds {
    int compass, positionPlate, headingPlate, speedometer, altimeter, fixDialGreen, fixDialRed, valuePlate;
};
struct SatelliteArtworkIds {
    int dial, panel;
};
struct HomeArtworkIds {
    int logo, panel;
};

constexpr DetailArtworkIds DetailArtwork(bool largeScreen)
{
    return largeScreen ? DetailArtworkIds{136, 148, 178, 139, 141, 143, 144, 138}
                       : DetailArtworkIds{135, 147, 177, 140, 142, 145, 146, 137};
}
constexpr SatelliteArtworkIds SatelliteArtwork(bool largeScreen)
{
    return largeScreen ? SatelliteArtworkIds{149, 154} : SatelliteArtworkIds{150, 153};
}
constexpr HomeArtworkIds HomeArtwork(bool largeScreen)
{
    return largeScreen ? HomeArtworkIds{176, 174} : HomeArtworkIds{173, 175};
}
// The lamp is green from fix quality 1 up.
constexpr int FixDialId(const DetailArtworkIds& ids, int fixQuality)
{
    return fixQuality >= 1 ? ids.fixDialGreen : ids.fixDialRed;
}
