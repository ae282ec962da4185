#include "ui/ArtworkIds.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"
#include "ui/NeedleDrawing.h"
#include "ui/PlateText.h"
#include "ui/ScreenRenderers.h"

#include <string>

namespace {

constexpr COLORREF NEEDLE_GREY = RGB(89, 89, 89);
constexpr COLORREF NEEDLE_DARK = RGB(51, 47, 48);

void DrawOverlay(CDC& buffer, CBitmap* picture, const ScreenRect& at)
{
    if (picture != nullptr)
        DrawTransparentBitmap(&buffer, at.left, at.top, picture, picture->Width(), picture->Height());
}

// Centred, top-aligned, orange on a transparent background.
void DrawPlateText(CDC& buffer, const ScreenRect& rect, const std::wstring& text)
{
    buffer.SetTextColor(ORANGE_COLOUR);
    buffer.SetBkMode(TRANSPARENT);
    RECT r = ToRect(rect);
    buffer.DrawTextW(text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER);
}

} // namespace

void RenderDetailView(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                      bool metric, ScreenArtwork& artwork)
{
    const DetailArtworkIds ids = DetailArtwork(largeScreen);
    CBitmap* background = artwork.Picture(BACKGROUND_ID);
    CBitmap* compass = artwork.Picture(ids.compass);
    CBitmap* positionPlate = artwork.Picture(ids.positionPlate);
    CBitmap* headingPlate = artwork.Picture(ids.headingPlate);
    CBitmap* speedometer = artwork.Picture(ids.speedometer);
    CBitmap* altimeter = artwork.Picture(ids.altimeter);
    CBitmap* fixDial = artwork.Picture(FixDialId(ids, readings.fixQuality));
    CBitmap* valuePlate = artwork.Picture(ids.valuePlate);

    const DetailLayout d = ComputeDetailLayout(
        window, largeScreen,
        {PictureSize(compass), PictureSize(positionPlate), PictureSize(headingPlate), PictureSize(speedometer),
         PictureSize(altimeter), PictureSize(fixDial), PictureSize(valuePlate)});
    const int s = d.s;

    CPen orangePen(PS_SOLID, 1, ORANGE_COLOUR);
    CPen whitePen(PS_SOLID, 1, WHITE_COLOUR);
    CPen wideWhitePen(PS_SOLID, 2, WHITE_COLOUR);
    CPen thickGreyPen(PS_SOLID, 3, NEEDLE_GREY);
    CPen darkPen(PS_SOLID, 1, NEEDLE_DARK);
    CBrush orangeBrush(ORANGE_COLOUR);
    CBrush greyBrush(NEEDLE_GREY);
    CBrush darkBrush(NEEDLE_DARK);
    CBrush whiteBrush(WHITE_COLOUR);
    CFont labelFont;
    CreateDashboardFont(labelFont, d.fontHeight, FW_BOLD);
    const NeedleTools tools{&whitePen, &wideWhitePen, &thickGreyPen, &darkPen,
                            &orangeBrush, &greyBrush, &darkBrush, &whiteBrush};

    // The buffer gets its own selections back however the frame ends; a tool that failed to
    // be made selects nothing.
    CDCStateSaver saved(buffer);
    buffer.SelectObject(&orangePen);
    buffer.SelectObject(&labelFont);
    buffer.SelectObject(&orangeBrush);

    StretchPicture(buffer, background, d.background);
    DrawOverlay(buffer, compass, d.compass);

    DrawOverlay(buffer, positionPlate, d.latitudePlate);
    DrawPlateText(buffer, d.latitudeText, LatitudeText(readings));
    DrawOverlay(buffer, headingPlate, d.headingPlate);
    DrawPlateText(buffer, d.headingText, HeadingText(readings));
    DrawOverlay(buffer, positionPlate, d.longitudePlate);
    DrawPlateText(buffer, d.longitudeText, LongitudeText(readings));

    DrawOverlay(buffer, speedometer, d.speedometer);
    buffer.SelectObject(&whitePen);
    DrawSpeedometerNeedle(buffer, tools, s, d.speedometerCentre, d.needleLength,
                          metric ? readings.speedKmh : readings.speedMph);
    DrawOverlay(buffer, altimeter, d.altimeter);
    DrawAltimeterNeedles(buffer, tools, s, d.altimeterCentre, d.needleLength,
                         metric ? readings.altitudeM : readings.altitudeFt);
    DrawOverlay(buffer, fixDial, d.fixDial);
    DrawSatelliteNeedle(buffer, tools, s, d.satellitePivot, d.needleLength, readings.satsUsed);

    DrawOverlay(buffer, valuePlate, d.speedPlate);
    DrawPlateText(buffer, d.speedText, SpeedText(readings, metric));
    DrawOverlay(buffer, valuePlate, d.altitudePlate);
    DrawPlateText(buffer, d.altitudeText, AltitudeText(readings, metric));
    DrawOverlay(buffer, valuePlate, d.satellitesPlate);
    DrawPlateText(buffer, d.satellitesText, SatellitesText(readings));

    if (compass != nullptr)
        DrawCompassNeedle(buffer, tools, s, d.compassCentre, d.compassWidth, readings.heading);
}
