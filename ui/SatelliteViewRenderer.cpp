#include "ui/ArtworkIds.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"

#include <string>

void RenderSatelliteView(CDC& buffer, const ScreenRect& window, bool largeScreen,
                         std::vector<SatelliteInfo>& satellites, ScreenArtwork& artwork)
{
    const SatelliteArtworkIds ids = SatelliteArtwork(largeScreen);
    CBitmap* background = artwork.Picture(BACKGROUND_ID);
    CBitmap* dial = artwork.Picture(ids.dial);
    CBitmap* panel = artwork.Picture(ids.panel);
    const SatelliteLayout l = ComputeSatelliteLayout(window, largeScreen, {PictureSize(dial), PictureSize(panel)});
    const int s = l.s;

    CPen outlinePen(PS_SOLID, 1, ORANGE_COLOUR);
    CPen inFixLevelPen(PS_SOLID, 2, RGB(0, 255, 0));
    CPen outOfFixLevelPen(PS_SOLID, 2, RGB(255, 0, 0));
    CBrush inFixFill(RGB(0, 200, 0));
    CBrush outOfFixFill(RGB(200, 0, 0));
    CFont labelFont;
    CreateDashboardFont(labelFont, 11 * s, FW_NORMAL);

    // The buffer gets its own selections back however the frame ends.
    CDCStateSaver saved(buffer);

    StretchPicture(buffer, background, l.background);
    if (dial != nullptr)
        DrawTransparentBitmap(&buffer, l.dial.left, l.dial.top, dial, dial->Width(), dial->Height());

    buffer.SelectObject(&outlinePen);
    buffer.MoveToEx(l.centre.x - 10 * s, l.centre.y);
    buffer.LineTo(l.centre.x + 10 * s, l.centre.y);
    buffer.MoveToEx(l.centre.x, l.centre.y - 10 * s);
    buffer.LineTo(l.centre.x, l.centre.y + 10 * s);

    NormaliseSatelliteSlots(satellites);

    if (panel != nullptr)
        DrawTransparentBitmap(&buffer, l.panel.x, l.panel.y, panel, panel->Width(), panel->Height());

    buffer.SelectObject(&labelFont);
    for (int i = 0; i < SATELLITE_SLOTS; ++i) {
        const SatelliteInfo& r = satellites[static_cast<std::size_t>(i)];
        const std::wstring label = SatelliteSlotLabel(r);
        buffer.SelectObject(&outlinePen);
        buffer.SelectObject(r.used != 0 ? &inFixFill : &outOfFixFill);
        if (r.prn > 0) {
            const ScreenPoint marker = SatelliteMarkerCentre(l, r.elevation, r.azimuth);
            buffer.Ellipse(ToRect(SatelliteMarkerDisc(l, marker)));
            buffer.SetTextColor(WHITE_COLOUR);
            buffer.SetBkMode(TRANSPARENT);
            RECT labelRect = ToRect(SatelliteMarkerLabel(l, marker));
            buffer.DrawTextW(label.c_str(), -1, &labelRect, DT_SINGLELINE);

            const int y = l.baseline - SatelliteLevelRise(l, r.snr);
            buffer.SelectObject(r.used != 0 ? &inFixLevelPen : &outOfFixLevelPen);
            buffer.MoveToEx(l.columnLeft[i], y);
            buffer.LineTo(l.columnLeft[i] + l.columnWidth, y);
        }
        buffer.SelectObject(&outlinePen);
        buffer.SetTextColor(ORANGE_COLOUR);
        buffer.SetBkMode(TRANSPARENT);
        RECT columnRect = ToRect(l.ColumnLabel(i));
        buffer.DrawTextW(label.c_str(), static_cast<int>(label.size()), &columnRect, DT_CENTER);
    }
}
