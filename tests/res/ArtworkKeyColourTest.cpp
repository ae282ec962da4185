// The transparency key RGB(99,99,99): exactly in the surround of every overlay, nowhere in
// what must cover the background, and never in a picture that is drawn opaque.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/res/ArtworkProbe.h"

namespace {

// Walks the catalogue three times and counts key-coloured pixels where they must or must not be.
// This predicate splits the work: subjects it accepts get the disc test, the remaining overlays
// get the rounded-corner test, and pictures of any other kind must be free of the key. Between
// them the three tests reach each catalogue entry. Pixels are counted first and checked once per
// picture, so a bad picture gives one number instead of thousands of failures.
bool IsRound(ArtworkSubject subject)
{
    switch (subject) {
    case ArtworkSubject::CompassDial:
    case ArtworkSubject::SpeedometerDial:
    case ArtworkSubject::AltimeterDial:
    case ArtworkSubject::FixDialGreen:
    case ArtworkSubject::FixDialRed:
    case ArtworkSubject::SkyPlotDial: return true;
    default: return false;
    }
}

TEST(ArtworkKeyColour, RoundDialsAreKeyedOutsideTheirDiscAndSolidInside)
{
    for (const ArtworkEntry& e : ArtworkCatalogue()) {
        if (!IsRound(e.subject))
            continue;
        SCOPED_TRACE("id " + std::to_string(e.id));
        const ArtworkProbe probe(e.id);
        ASSERT_FALSE(probe.view.empty());
        // The integer division puts the centre in the middle of pixel width / 2. For width 67 that
        // is 33.5, the exact middle; for width 160 it is 80.5, half a pixel past it. The same c
        // serves both axes, so the dials must be square.
        const double c = e.width / 2 + 0.5, half = e.width / 2.0;
        int keyInside = 0, solidOutside = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
                // The ring from half - 2.5 to half is left unchecked, because the rim may be
                // either there. At width 67 that is a distance of 31 to 33.5.
                if (d < half - 2.5 && probe.IsKey(x, y))
                    ++keyInside;
                if (d > half && !probe.IsKey(x, y))
                    ++solidOutside;
            }
        EXPECT_EQ(keyInside, 0) << "key-coloured pixels inside the dial would show the background through it";
        EXPECT_EQ(solidOutside, 0) << "pixels outside the dial would hide the background";
        for (auto [x, y] : {std::pair{0, 0}, {e.width - 1, 0}, {0, e.height - 1}, {e.width - 1, e.height - 1}})
            EXPECT_TRUE(probe.IsKey(x, y)) << "corner " << x << "," << y;
    }
}

TEST(ArtworkKeyColour, PlatesAndPanelsAreKeyedOnlyInTheirRoundedCorners)
{
    for (const ArtworkEntry& e : ArtworkCatalogue()) {
        if (e.kind != ArtworkKind::Overlay || IsRound(e.subject))
            continue;
        SCOPED_TRACE("id " + std::to_string(e.id));
        const ArtworkProbe probe(e.id);
        ASSERT_FALSE(probe.view.empty());
        for (auto [x, y] : {std::pair{0, 0}, {e.width - 1, 0}, {0, e.height - 1}, {e.width - 1, e.height - 1}})
            EXPECT_TRUE(probe.IsKey(x, y)) << "corner " << x << "," << y;
        // Away from the corner squares every pixel, edges included, is solid.
        const int corner = 8 * e.scale;
        int keyed = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                // With scale 1, a 208 by 94 panel has its corner squares at x below 8 or from 200,
                // and y below 8 or from 86.
                const bool inCornerSquare = (x < corner || x >= e.width - corner) && (y < corner || y >= e.height - corner);
                if (!inCornerSquare && probe.IsKey(x, y))
                    ++keyed;
            }
        EXPECT_EQ(keyed, 0);
        // The rounded corner: the pixel diagonally inside it is solid.
        EXPECT_FALSE(probe.IsKey(corner - 1, corner - 1));
    }
}

TEST(ArtworkKeyColour, OpaquePicturesNeverContainTheKey)
{
    for (const ArtworkEntry& e : ArtworkCatalogue()) {
        if (e.kind == ArtworkKind::Overlay)
            continue;
        SCOPED_TRACE("id " + std::to_string(e.id));
        const ArtworkProbe probe(e.id);
        ASSERT_FALSE(probe.view.empty());
        int keyed = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                keyed += probe.IsKey(x, y);
        EXPECT_EQ(keyed, 0);
    }
}

} // namespace
