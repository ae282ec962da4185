// The dials' printed marks lie where the needles and the satellite plot put their values.
#include <gtest/gtest.h>

#include <cmath>

#include "res/ArtworkGeometry.h"
#include "tests/res/ArtworkProbe.h"

namespace {

// Turns a scale value into a gauge angle with the formulas below, then asks the probe for orange
// at that angle and radius: present at each printed value, absent between values or past the ends.
// Angles run from 0 straight down through 90 at the right to 180 straight up. Lengths are written
// for the small picture and multiplied by s, so one set of numbers checks both sizes. The lamp and
// signal panel tests read pixels by row and column instead.
struct DialSet {
    int id;
    int s;
};

// Needle angle of a speed: a knee at 80, and the scale turned 16.8 degrees past straight down.
double SpeedPhi(double v) { return (v > 80 ? -145.6 - (v - 80) * 0.91 : -1.82 * v) - 16.8; }
// Digit 0 is straight up, 2.5 at the right (90) and 5 straight down (0), so the digits run
// clockwise.
double AltitudeDigitPhi(double k) { return 180 - 36 * k; }
// Runs from -59.5 at n = 0, lower left, to 47.3 at n = 12, lower right, in steps of 8.9 degrees.
double SatellitesPhi(double n) { return 180 - (239.5 - 8.9 * n); }

TEST(ArtworkMarks, SpeedometerMarksEveryTenTo80AndEveryTwentyTo260)
{
    for (DialSet d : {DialSet{140, 1}, DialSet{139, 2}}) {
        const ArtworkProbe probe(d.id);
        ASSERT_FALSE(probe.view.empty());
        const int c = probe.view.width / 2;
        const MarkBand band = SmallDialMarkBand(d.s);
        // The middle of the band leaves room for the probe, which accepts orange up to one pixel
        // away from the point asked for.
        const double r = (band.inner + band.outer) / 2;
        // The step doubles where the degrees per unit halve, so neighbouring marks stay 18.2
        // degrees apart: 10 * 1.82 below the knee and 20 * 0.91 above it. The blank spots checked
        // afterwards each lie 9.1 degrees from the nearest mark.
        for (int v = 0; v <= 260; v += (v < 80 ? 10 : 20))
            EXPECT_TRUE(probe.OrangeNearDirection(c, c, SpeedPhi(v), r)) << "id " << d.id << " no mark at " << v;
        // Halfway between two marks, and beyond both ends of the scale.
        for (double v : {5.0, 35.0, 75.0, 90.0, 150.0, 250.0, 270.0, -5.0})
            EXPECT_FALSE(probe.OrangeNearDirection(c, c, SpeedPhi(v), r)) << "id " << d.id << " mark at " << v;
    }
}

TEST(ArtworkMarks, AltimeterDigitMarksAtTheNeedleAngles)
{
    for (DialSet d : {DialSet{142, 1}, DialSet{141, 2}}) {
        const ArtworkProbe probe(d.id);
        ASSERT_FALSE(probe.view.empty());
        const int c = probe.view.width / 2;
        const MarkBand band = SmallDialMarkBand(d.s);
        const double r = (band.inner + band.outer) / 2;
        for (int k = 0; k < 10; ++k) {
            EXPECT_TRUE(probe.OrangeNearDirection(c, c, AltitudeDigitPhi(k), r)) << "id " << d.id << " digit " << k;
            // A quarter of a step is 9 degrees away from the nearest digit mark.
            EXPECT_FALSE(probe.OrangeNearDirection(c, c, AltitudeDigitPhi(k + 0.25), r)) << "id " << d.id << " at " << k + 0.25;
            EXPECT_FALSE(probe.OrangeNearDirection(c, c, AltitudeDigitPhi(k + 0.75), r)) << "id " << d.id << " at " << k + 0.75;
        }
    }
}

TEST(ArtworkMarks, FixDialArcMarks0To12AroundThePivotBelowTheCentre)
{
    for (DialSet d : {DialSet{145, 1}, DialSet{146, 1}, DialSet{143, 2}, DialSet{144, 2}}) {
        const ArtworkProbe probe(d.id);
        ASSERT_FALSE(probe.view.empty());
        const int c = probe.view.width / 2;
        // Angles on this arc are measured from the pivot, not the dial's middle. For width 67, c
        // is 33 and the pivot row 38; for width 134 they are 67 and 77.
        const int pivotY = c + 5 * d.s;
        const MarkBand band = FixArcMarkBand(d.s);
        const double r = (band.inner + band.outer) / 2;
        for (int n = 0; n <= 12; ++n)
            EXPECT_TRUE(probe.OrangeNearDirection(c, pivotY, SatellitesPhi(n), r)) << "id " << d.id << " n " << n;
        // Three steps beyond either end is already 26.7 degrees off the scale.
        for (double n : {-3.0, -6.0, 15.0, 18.0})
            EXPECT_FALSE(probe.OrangeNearDirection(c, pivotY, SatellitesPhi(n), r)) << "id " << d.id << " n " << n;
    }
}

TEST(ArtworkMarks, FixDialLampIsGreenOrRed)
{
    struct Case {
        int id;
        int s;
        bool green;
    };
    for (Case k : {Case{145, 1, true}, Case{143, 2, true}, Case{146, 1, false}, Case{144, 2, false}}) {
        const ArtworkProbe probe(k.id);
        ASSERT_FALSE(probe.view.empty());
        // The lamp sits on the centre line above the centre; count its strongly coloured pixels.
        const int c = probe.view.width / 2;
        int green = 0, red = 0;
        // At s = 1 and c = 33 this searches rows 11 to 22 and columns 27 to 39.
        for (int y = c - 22 * k.s; y < c - 10 * k.s; ++y)
            for (int x = c - 6 * k.s; x <= c + 6 * k.s; ++x) {
                const Rgb8 p = probe.At(x, y);
                green += p.g > 150 && p.g > 2 * p.r && p.g > 2 * p.b;
                // Asking for twice each other channel keeps the marks' orange out of the count:
                // 247 is not more than 2 * 148.
                red += p.r > 150 && p.r > 2 * p.g && p.r > 2 * p.b;
            }
        if (k.green) {
            // The minimum grows with s squared because the lamp's area does: more than 8 pixels in
            // the small dial, more than 32 in the large one.
            EXPECT_GT(green, 8 * k.s * k.s) << "id " << k.id;
            EXPECT_EQ(red, 0) << "id " << k.id;
        } else {
            EXPECT_GT(red, 8 * k.s * k.s) << "id " << k.id;
            EXPECT_EQ(green, 0) << "id " << k.id;
        }
    }
}

TEST(ArtworkMarks, SkyPlotHorizonRingAtThePlotRadius)
{
    for (DialSet d : {DialSet{150, 1}, DialSet{149, 2}}) {
        const ArtworkProbe probe(d.id);
        ASSERT_FALSE(probe.view.empty());
        const int c = probe.view.width / 2;
        const int radius = 72 * d.s;
        // Away from the ticks at every 45 degrees and the N at the top.
        for (double phi : {20.0, 70.0, 110.0, 160.0, 205.0, 250.0, 290.0, 340.0}) {
            // Each of these angles is 20 degrees from the nearest tick, so only the ring itself
            // can answer.
            EXPECT_TRUE(probe.OrangeNearDirection(c, c, phi, radius)) << "id " << d.id << " phi " << phi;
            // The 4 * s offset exceeds the probe's one-pixel reach, so the ring must be thin to
            // pass.
            EXPECT_FALSE(probe.OrangeNearDirection(c, c, phi, radius - 4 * d.s)) << "id " << d.id << " phi " << phi;
            EXPECT_FALSE(probe.OrangeNearDirection(c, c, phi, radius + 4 * d.s)) << "id " << d.id << " phi " << phi;
        }
        // Through the centre the ring crosses the centre row and column at exactly +-72 s.
        for (auto [x, y] : {std::pair{c - radius, c}, {c + radius, c}, {c, c - radius}, {c, c + radius}})
            EXPECT_TRUE(ArtworkProbe::IsOrange(probe.At(x, y))) << "id " << d.id << " at " << x << "," << y;
        // The point above the ring is left out because the N stands there.
        for (auto [x, y] : {std::pair{c - radius - 2 * d.s, c}, {c + radius + 2 * d.s, c}, {c, c + radius + 2 * d.s}})
            EXPECT_FALSE(ArtworkProbe::IsOrange(probe.At(x, y))) << "id " << d.id << " at " << x << "," << y;
    }
}

TEST(ArtworkMarks, SkyPlotTicksEvery45Degrees)
{
    for (DialSet d : {DialSet{150, 1}, DialSet{149, 2}}) {
        const ArtworkProbe probe(d.id);
        const int c = probe.view.width / 2;
        for (int i = 0; i < 8; ++i) {
            const double phi = 180 - 45.0 * i;
            // The radius 68.5 * s is 3.5 * s inside the ring, far enough that the ring cannot pass
            // for a tick.
            EXPECT_TRUE(probe.OrangeNearDirection(c, c, phi, 68.5 * d.s)) << "id " << d.id << " tick " << i;
            EXPECT_FALSE(probe.OrangeNearDirection(c, c, phi + 22.5, 68.5 * d.s)) << "id " << d.id << " between " << i;
        }
    }
}

TEST(ArtworkMarks, SignalPanelHasTwelveScalesInTheirColumns)
{
    for (DialSet d : {DialSet{153, 1}, DialSet{154, 2}}) {
        const ArtworkProbe probe(d.id);
        ASSERT_FALSE(probe.view.empty());
        const int s = d.s;
        const int top = 16 * s, baseline = probe.view.height - 27 * s;
        EXPECT_EQ(baseline - top, probe.view.height - 43 * s) << "full level height";
        // For the 94-pixel panel, top is 16 and baseline 67, so the row is 67 - 51 * 3 / 8 = 48.
        // Off the ticks, only the vertical scale line should be orange here.
        const int row = baseline - (baseline - top) * 3 / 8; // between two scale ticks
        for (int i = 0; i < 12; ++i) {
            // Columns are 15 * s wide. At s = 1 the first starts at 14 with its scale at 21, and
            // the last starts at 179 with its scale at 186.
            const int left = 14 * s + 15 * s * i;
            const int middle = left + 7 * s;
            SCOPED_TRACE("id " + std::to_string(d.id) + " column " + std::to_string(i));
            EXPECT_TRUE(ArtworkProbe::IsOrange(probe.At(middle, row)));
            EXPECT_TRUE(ArtworkProbe::IsOrange(probe.At(middle, top)));
            EXPECT_TRUE(ArtworkProbe::IsOrange(probe.At(middle, baseline)));
            EXPECT_FALSE(ArtworkProbe::IsOrange(probe.At(middle, top - 2 * s))) << "scale runs above its top";
            EXPECT_FALSE(ArtworkProbe::IsOrange(probe.At(middle, baseline + 2 * s))) << "scale runs below the baseline";
            EXPECT_FALSE(probe.OrangeNear(left, row)) << "a mark on the column's edge";
        }
        // Nothing to the left of the first column or right of the last.
        for (int y = top; y <= baseline; ++y) {
            EXPECT_FALSE(ArtworkProbe::IsOrange(probe.At(14 * s - 2, y))) << "row " << y;
            // Twelve columns of 15 * s make 180 * s, so at s = 1 the last one ends before 194 and
            // this looks at 195.
            EXPECT_FALSE(ArtworkProbe::IsOrange(probe.At(14 * s + 180 * s + 1, y))) << "row " << y;
        }
    }
}

} // namespace
