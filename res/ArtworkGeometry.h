#pragma once
// Where the generator puts the marks that the needles and the satellite plot read against.
// Radii are in pixels from the centre of the dial's centre pixel (w / 2, h / 2), measured
// from that pixel's middle; s is 1 for the small set and 2 for the large one.

// Radial extent of a band of marks.
struct MarkBand {
    double inner;
    double outer;
};

// The values that carry a mark on the speedometer: 0 to 80 in tens, then to 260 in twenties.
inline constexpr int SPEEDOMETER_MARKS[] = {0,   10,  20,  30,  40,  50,  60,  70,  80, 100,
                                            120, 140, 160, 180, 200, 220, 240, 260};

// Major marks of the small round dials (speedometer marks, altimeter digits).
constexpr MarkBand SmallDialMarkBand(int s) { return {23.5 * s, 27.5 * s}; }

// The satellites arc of the fix dial, around the needle's pivot 5 s below the dial centre.
constexpr MarkBand FixArcMarkBand(int s) { return {18.0 * s, 22.0 * s}; }

// The sky plot's horizon ring: the plot radius of the satellite view.
constexpr double SkyPlotHorizonRadius(int s) { return 72.0 * s; }

// Signal panel columns: column i spans x from 14 s + 15 s i for 15 s pixels; its scale runs
// from the baseline at y = h - 27 s up to y = 16 s; the scale line sits in the column's middle.
constexpr int SignalColumnLeft(int s, int column) { return 14 * s + 15 * s * column; }
constexpr int SignalScaleTop(int s) { return 16 * s; }
constexpr int SignalBaseline(int s, int panelHeight) { return panelHeight - 27 * s; }
