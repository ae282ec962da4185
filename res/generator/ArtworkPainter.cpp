/*
 * Turns one catalogue entry into finished 24-bit pixels. The entry's subject picks the painter,
 * which returns a floating-point Canvas; the result is checked against the entry's size and then
 * converted according to the entry's kind. Overlays leave here with the key colour outside their
 * opaque area, other kinds with the whole rectangle kept. An unknown subject or a wrong size ends
 * in std::logic_error, so no picture is returned for it.
 */
#include "res/generator/ArtworkPainter.h"

#include <stdexcept>

#include "res/generator/ButtonArt.h"
#include "res/generator/DialArt.h"
#include "res/generator/HomeArt.h"
#include "res/generator/PanelArt.h"

namespace {

// Dials, buttons and the icon are given the width alone and come back square, so their entries
// must be square too: a 48 x 40 button entry is painted 48 x 48 and then rejected by the size
// check in PaintArtwork.
Canvas PaintSubject(const ArtworkEntry& e)
{
    using S = ArtworkSubject;
    const int s = e.scale;
    switch (e.subject) {
    case S::Background: return PaintBackground(e.width, e.height);
    case S::CompassDial: return PaintCompassDial(e.width, s);
    case S::SpeedometerDial: return PaintSpeedometerDial(e.width, s);
    case S::AltimeterDial: return PaintAltimeterDial(e.width, s);
    case S::FixDialGreen: return PaintFixDial(e.width, s, true);
    case S::FixDialRed: return PaintFixDial(e.width, s, false);
    case S::ValuePlate:
    case S::PositionPlate:
    case S::HeadingPlate: return PaintPlate(e.width, e.height, s);
    case S::SkyPlotDial: return PaintSkyPlotDial(e.width, s);
    case S::SignalPanel: return PaintSignalPanel(e.width, e.height, s);
    case S::ProductLogo: return PaintProductLogo(e.width, e.height, s);
    case S::InformationPanel: return PaintInformationPanel(e.width, e.height, s);
    case S::ExitButton: return PaintButton(e.width, ButtonIcon::BackArrow, ButtonState::Normal);
    case S::ExitButtonSelected: return PaintButton(e.width, ButtonIcon::BackArrow, ButtonState::Selected);
    case S::ViewButton: return PaintButton(e.width, ButtonIcon::ConcentricCircles, ButtonState::Normal);
    case S::ViewButtonSelected: return PaintButton(e.width, ButtonIcon::ConcentricCircles, ButtonState::Selected);
    case S::ViewButtonDisabled: return PaintButton(e.width, ButtonIcon::ConcentricCircles, ButtonState::Disabled);
    case S::DetailButton: return PaintButton(e.width, ButtonIcon::ThreeBars, ButtonState::Normal);
    case S::DetailButtonSelected: return PaintButton(e.width, ButtonIcon::ThreeBars, ButtonState::Selected);
    case S::DetailButtonDisabled: return PaintButton(e.width, ButtonIcon::ThreeBars, ButtonState::Disabled);
    case S::HomeButton: return PaintButton(e.width, ButtonIcon::DishAntenna, ButtonState::Normal);
    case S::HomeButtonSelected: return PaintButton(e.width, ButtonIcon::DishAntenna, ButtonState::Selected);
    case S::HomeButtonDisabled: return PaintButton(e.width, ButtonIcon::DishAntenna, ButtonState::Disabled);
    case S::ApplicationIcon: return PaintApplicationIcon(e.width);
    }
    // Reached when the subject has no case above; a new subject needs its own case or its entry
    // stops here.
    throw std::logic_error("no painter for artwork " + std::to_string(e.id));
}

} // namespace

ArtworkPicture PaintArtwork(const ArtworkEntry& entry)
{
    const Canvas canvas = PaintSubject(entry);
    if (canvas.Width() != entry.width || canvas.Height() != entry.height)
        throw std::logic_error("artwork " + std::to_string(entry.id) + " painted at the wrong size");
    ArtworkPicture picture{entry.id, entry.width, entry.height, {}};
    // Keying relies on the painter having marked its opaque area: an overlay whose painter marks
    // nothing comes out entirely in the key colour.
    picture.rgb = entry.kind == ArtworkKind::Overlay ? canvas.ToKeyedRgb() : canvas.ToOpaqueRgb();
    return picture;
}
