/*
 * Holds the fixed table of pictures and answers lookups by identifier. The table is a compile-time
 * constant with static storage, so the span and the entry pointers handed out stay valid for the
 * whole run and need no locking. FindArtworkPixels compares the embedded picture's size with the
 * entry found here and returns an empty view when they differ, so a size changed in a row needs a
 * blob built to match. Sizes have to be written out for both sets, because the large one is not
 * always exactly double: the value plate is 74 x 15 and 147 x 28.
 */
#include "res/ArtworkCatalogue.h"

#include <array>

namespace {

using K = ArtworkKind;
using S = ArtworkSubject;

// The small and large picture of a pair are not numbered in a fixed order; each row says
// which set it belongs to.
constexpr std::array<ArtworkEntry, 48> CATALOGUE{{
    {191, 400, 600, K::Opaque, S::Background, 1, "brushed-metal background, both sets"},
    {135, 160, 160, K::Overlay, S::CompassDial, 1, "compass dial"},
    {136, 320, 320, K::Overlay, S::CompassDial, 2, "compass dial"},
    {140, 67, 67, K::Overlay, S::SpeedometerDial, 1, "speedometer dial"},
    {139, 134, 134, K::Overlay, S::SpeedometerDial, 2, "speedometer dial"},
    {142, 67, 67, K::Overlay, S::AltimeterDial, 1, "altimeter dial"},
    {141, 134, 134, K::Overlay, S::AltimeterDial, 2, "altimeter dial"},
    {145, 67, 67, K::Overlay, S::FixDialGreen, 1, "fix dial, green lamp"},
    {143, 134, 134, K::Overlay, S::FixDialGreen, 2, "fix dial, green lamp"},
    {146, 67, 67, K::Overlay, S::FixDialRed, 1, "fix dial, red lamp"},
    {144, 134, 134, K::Overlay, S::FixDialRed, 2, "fix dial, red lamp"},
    {137, 74, 15, K::Overlay, S::ValuePlate, 1, "value plate"},
    {138, 147, 28, K::Overlay, S::ValuePlate, 2, "value plate"},
    {147, 88, 15, K::Overlay, S::PositionPlate, 1, "position plate"},
    {148, 177, 28, K::Overlay, S::PositionPlate, 2, "position plate"},
    {177, 54, 15, K::Overlay, S::HeadingPlate, 1, "heading plate"},
    {178, 107, 28, K::Overlay, S::HeadingPlate, 2, "heading plate"},
    {150, 160, 160, K::Overlay, S::SkyPlotDial, 1, "sky-plot dial"},
    {149, 320, 320, K::Overlay, S::SkyPlotDial, 2, "sky-plot dial"},
    {153, 208, 94, K::Overlay, S::SignalPanel, 1, "signal panel"},
    {154, 416, 188, K::Overlay, S::SignalPanel, 2, "signal panel"},
    {173, 210, 100, K::Opaque, S::ProductLogo, 1, "product logo"},
    {176, 420, 200, K::Opaque, S::ProductLogo, 2, "product logo"},
    {175, 240, 120, K::Opaque, S::InformationPanel, 1, "information panel"},
    {174, 480, 240, K::Opaque, S::InformationPanel, 2, "information panel"},
    {129, 48, 48, K::Button, S::ExitButton, 1, "Exit button, normal and disabled"},
    {130, 98, 98, K::Button, S::ExitButton, 2, "Exit button, normal and disabled"},
    {190, 48, 48, K::Button, S::ExitButtonSelected, 1, "Exit button, selected and focused"},
    {189, 98, 98, K::Button, S::ExitButtonSelected, 2, "Exit button, selected and focused"},
    {133, 48, 48, K::Button, S::ViewButton, 1, "View button, normal"},
    {134, 98, 98, K::Button, S::ViewButton, 2, "View button, normal"},
    {179, 48, 48, K::Button, S::ViewButtonSelected, 1, "View button, selected and focused"},
    {180, 98, 98, K::Button, S::ViewButtonSelected, 2, "View button, selected and focused"},
    {172, 48, 48, K::Button, S::ViewButtonDisabled, 1, "View button, disabled"},
    {167, 96, 96, K::Button, S::ViewButtonDisabled, 2, "View button, disabled"},
    {131, 48, 48, K::Button, S::DetailButton, 1, "Detail View button, normal"},
    {132, 98, 98, K::Button, S::DetailButton, 2, "Detail View button, normal"},
    {181, 48, 48, K::Button, S::DetailButtonSelected, 1, "Detail View button, selected and focused"},
    {182, 98, 98, K::Button, S::DetailButtonSelected, 2, "Detail View button, selected and focused"},
    {166, 48, 48, K::Button, S::DetailButtonDisabled, 1, "Detail View button, disabled"},
    {165, 96, 96, K::Button, S::DetailButtonDisabled, 2, "Detail View button, disabled"},
    {170, 48, 48, K::Button, S::HomeButton, 1, "Home button, normal"},
    {171, 96, 96, K::Button, S::HomeButton, 2, "Home button, normal"},
    {185, 48, 48, K::Button, S::HomeButtonSelected, 1, "Home button, selected and focused"},
    {186, 96, 96, K::Button, S::HomeButtonSelected, 2, "Home button, selected and focused"},
    {168, 48, 48, K::Button, S::HomeButtonDisabled, 1, "Home button, disabled"},
    {169, 96, 96, K::Button, S::HomeButtonDisabled, 2, "Home button, disabled"},
    {APPLICATION_ICON_ID, 64, 64, K::Icon, S::ApplicationIcon, 1, "application icon"},
}};

} // namespace

// The span covers all 48 rows, so the array's length must follow the number of rows: too small a
// length does not compile, while too large a one would add zero-filled entries with id 0 and a
// null description to what callers walk through.
std::span<const ArtworkEntry> ArtworkCatalogue() { return CATALOGUE; }

// Walks the rows from the top and returns the address of the first match; with so short a table no
// index is kept. Identifier 136 passes 191 and 135 and stops at the third row, 320 x 320, while
// 151 matches nothing. Identifiers must stay unique, as a second row with the same one would never
// be reached.
const ArtworkEntry* FindArtworkEntry(int id)
{
    // The loop variable has to be a reference: the address returned is then that of the table's
    // own row, not of a copy that ends with the loop.
    for (const ArtworkEntry& entry : CATALOGUE)
        if (entry.id == id)
            return &entry;
    // Callers must test for this before reading the entry, as FindArtworkPixels does.
    return nullptr;
}
