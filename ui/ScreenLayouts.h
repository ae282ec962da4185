#pragma once
// Where each screen puts its pieces, as pure functions of the window rectangle, the artwork
// set and the measured sizes of the pictures. Divisions truncate toward zero. The window
// covers the screen, so its top is always taken as 0.
#include "core/SatelliteInfo.h"
#include "ui/ScreenGeometry.h"

#include <string>
#include <vector>

// A window taller or wider than this (pixels) uses the large artwork set; a side of
// exactly 500 is not large.
inline constexpr int LARGE_SCREEN_THRESHOLD = 500;
inline bool IsLargeScreenSize(int width, int height)
{
    return width > LARGE_SCREEN_THRESHOLD || height > LARGE_SCREEN_THRESHOLD;
}

// Scale of every offset and length: 2 with the large artwork set, else 1.
inline int ArtworkScale(bool largeScreen) { return largeScreen ? 2 : 1; }
// The button bar's height, which is also each bar button's side.
inline int ButtonBarHeight(int s) { return 48 * s; }

// Common to every screen: the bar along the bottom and the three bar buttons that move.
struct FrameLayout {
    int s = 1;
    int barHeight = 48;
    ScreenRect whole; // filled with the bar colour
    ScreenRect page;  // the part above the bar, filled with the background colour
    ScreenRect exitButton;
    ScreenRect detailButton;
    ScreenRect viewButton;
};
FrameLayout ComputeFrameLayout(const ScreenRect& window, bool largeScreen);

struct DetailArtworkSizes {
    ScreenSize compass;
    ScreenSize positionPlate; // latitude and longitude
    ScreenSize headingPlate;
    ScreenSize speedometer;
    ScreenSize altimeter;
    ScreenSize fixDial;
    ScreenSize valuePlate; // speed, altitude and satellites
};

struct DetailLayout {
    int s = 1;
    int pageBottom = 0;
    int rowY = 0;
    int midX = 0;
    int fontHeight = 0;
    ScreenRect background;
    ScreenRect compass;
    ScreenRect latitudePlate, headingPlate, longitudePlate;
    ScreenRect latitudeText, headingText, longitudeText;
    ScreenRect speedometer, altimeter, fixDial;
    ScreenRect speedPlate, altitudePlate, satellitesPlate;
    ScreenRect speedText, altitudeText, satellitesText;
    ScreenPoint speedometerCentre, altimeterCentre, satellitePivot, compassCentre;
    int needleLength = 0; // R, from the speedometer dial, shared by the three small dials
    int compassWidth = 0;
};
DetailLayout ComputeDetailLayout(const ScreenRect& window, bool largeScreen, const DetailArtworkSizes& art);

struct SatelliteArtworkSizes {
    ScreenSize dial;
    ScreenSize panel;
};

inline constexpr int SATELLITE_SLOTS = 12;

struct SatelliteLayout {
    int s = 1;
    int barTop = 0; // B
    ScreenRect background;
    ScreenRect dial;
    ScreenPoint centre;
    int plotRadius = 0;
    ScreenPoint panel;
    int baseline = 0;    // the level of SNR 0
    int levelHeight = 0; // HL, the rise of SNR 99
    int columnLeft[SATELLITE_SLOTS] = {};
    int columnWidth = 0;
    ScreenRect ColumnLabel(int slot) const;
};
SatelliteLayout ComputeSatelliteLayout(const ScreenRect& window, bool largeScreen, const SatelliteArtworkSizes& art);

// Elevation 90 at the centre, 0 on the horizon circle; azimuth 0 straight up, 90 right.
ScreenPoint SatelliteMarkerCentre(const SatelliteLayout& layout, int elevation, int azimuth);
ScreenRect SatelliteMarkerDisc(const SatelliteLayout& layout, ScreenPoint markerCentre);
ScreenRect SatelliteMarkerLabel(const SatelliteLayout& layout, ScreenPoint markerCentre);
// Rows above the baseline of the level mark; SNR 99 gives HL, more rises above the scale.
int SatelliteLevelRise(const SatelliteLayout& layout, int snr);

// The satellites in the order the signal panel takes its columns from: as they are for
// twelve or fewer; for more, those used in the fix first, then the strongest (a stable order,
// so equal ones keep theirs).
std::vector<SatelliteInfo> PanelOrder(std::vector<SatelliteInfo> satellites);
// The signal panel's twelve columns: PanelOrder's first twelve, padded with empty slots.
std::vector<SatelliteInfo> PanelSlots(const std::vector<SatelliteInfo>& satellites);

struct HomeLayout {
    int s = 1;
    int barTop = 0;
    ScreenPoint logo;
    ScreenPoint panel;
    ScreenRect checkBox;
    ScreenRect label;
};
HomeLayout ComputeHomeLayout(const ScreenRect& window, bool largeScreen, ScreenSize logoSize);
