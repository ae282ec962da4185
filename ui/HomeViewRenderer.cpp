/*
 * Paints the logo, the panel and the metric label into the buffer, and returns the layout it used
 * so that the caller works with the same positions.
 */
#include "ui/ArtworkIds.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"

HomeLayout RenderHomeView(CDC& buffer, const ScreenRect& window, bool largeScreen, ScreenArtwork& artwork)
{
    const HomeArtworkIds ids = HomeArtwork(largeScreen);
    CBitmap* logo = artwork.Picture(ids.logo);
    CBitmap* panel = artwork.Picture(ids.panel);
    // The logo is fetched before this because its size feeds the layout; a null logo passes a
    // default ScreenSize.
    const HomeLayout h = ComputeHomeLayout(window, largeScreen, PictureSize(logo));

    CopyPicture(buffer, logo, h.logo);
    CopyPicture(buffer, panel, h.panel);

    buffer.SetBkMode(TRANSPARENT);
    buffer.SetTextColor(WHITE_COLOUR);
    RECT label = ToRect(h.label);
    buffer.DrawTextW(L"Use metric system", -1, &label, DT_SINGLELINE);
    return h;
}
