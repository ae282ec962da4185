#include "ui/DashboardSnapshot.h"

#include "platform/gdi/CDC.h"
#include "ui/ButtonPictures.h"
#include "ui/CMyButton.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenLayouts.h"
#include "ui/ScreenRenderers.h"

#include <iterator>
#include <utility>

namespace {

// `base`: where the still pieces are kept between frames; none draws everything (for one
// frame, building a base would cost more than it saves).
bool Compose(DashboardScreen screen, int width, int height, const DashboardReadings& readings,
             const std::vector<SatelliteInfo>& satellites, DisplayUnits units, CBitmap& frame,
             CMyButton (&controls)[3], ScreenBase* base)
{
    // The frame's fills cover every pixel, so a bitmap of the size is drawn over as it is.
    const bool reusable = frame.IsCreated() && frame.Width() == width && frame.Height() == height &&
                          !frame.IsMonochrome();
    if (!reusable) {
        frame.DeleteObject();
        if (width <= 0 || height <= 0 || !frame.CreateBitmap(width, height, 1, 32, nullptr))
            return false;
    }
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return false;
    CBitmap* old = dc.SelectObject(&frame);

    const ScreenRect window{0, 0, width, height};
    const bool large = IsLargeScreenSize(width, height);
    // The frame may be any bitmap of the size, not the one drawn last: all of it is restored.
    if (base != nullptr)
        base->ForgetBuffer();
    if (base != nullptr && screen == DashboardScreen::Satellite) {
        DrawSatelliteScreen(dc, window, large, readings, satellites, ResourceArtwork(), *base);
    } else if (base != nullptr && screen == DashboardScreen::Detail) {
        DrawDetailScreen(dc, window, large, readings, units, ResourceArtwork(), *base);
    } else {
        FillScreenFrame(dc, window, large);
        switch (screen) {
        case DashboardScreen::Satellite:
            RenderSatelliteView(dc, window, large, readings, satellites, ResourceArtwork());
            break;
        case DashboardScreen::Detail:
            RenderDetailView(dc, window, large, readings, units, ResourceArtwork());
            break;
        case DashboardScreen::Home:
            RenderHomeView(dc, window, large, ResourceArtwork());
            break;
        }
    }

    // The window paints the buttons over the copied buffer. The Home button stays at its
    // template place, which lies below the bottom of every screen, so only these three show.
    const FrameLayout layout = ComputeFrameLayout(window, large);
    const struct {
        int id;
        ScreenRect rect;
        bool disabled;
    } buttons[] = {
        {EXIT_BUTTON_ID, layout.exitButton, false},
        {DETAIL_BUTTON_ID, layout.detailButton, screen == DashboardScreen::Detail},
        {VIEW_BUTTON_ID, layout.viewButton, screen == DashboardScreen::Satellite},
    };
    for (std::size_t b = 0; b < std::size(buttons); ++b) {
        const auto& button = buttons[b];
        CMyButton& control = controls[b];
        control.ShowPictures(BarButtonPictures(button.id, large));
        DRAWITEMSTRUCT item;
        item.CtlID = static_cast<UINT>(button.id);
        item.itemState = button.disabled ? ODS_DISABLED : 0;
        item.hDC = &dc;
        item.rcItem = ToRect(button.rect);
        control.DrawItem(&item);
    }

    if (old != nullptr)
        dc.SelectObject(old);
    dc.DeleteDC();
    return true;
}

} // namespace

bool ComposeDashboardScreen(DashboardScreen screen, int width, int height, const DashboardReadings& readings,
                            std::vector<SatelliteInfo> satellites, DisplayUnits units, CBitmap& frame)
{
    frame.DeleteObject();
    CMyButton controls[3];
    return Compose(screen, width, height, readings, satellites, units, frame, controls, nullptr);
}

bool ScreenComposer::Compose(DashboardScreen screen, int width, int height, const DashboardReadings& readings,
                             std::vector<SatelliteInfo> satellites, DisplayUnits units, CBitmap& frame)
{
    return ::Compose(screen, width, height, readings, satellites, units, frame, m_buttons, &m_base);
}
