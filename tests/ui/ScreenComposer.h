#pragma once
// A whole screen as the window shows it, without the window: the frame's fills, the screen's
// renderer over the program's own pictures, and the bar buttons drawn on top where the frame
// puts them, in the states the dialog gives them on that screen.
#include "ScreenBuffer.h"
#include "ui/ButtonPictures.h"
#include "ui/CMyButton.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"

enum class Screen { Satellite, Detail, Home };

inline void ComposeScreen(ScreenBuffer& b, Screen screen, const DashboardReadings& readings,
                          std::vector<SatelliteInfo> satellites, bool metric)
{
    const bool large = b.window.right > 500 || b.window.bottom > 500;
    FillScreenFrame(b.dc, b.window, large);
    switch (screen) {
    case Screen::Satellite:
        RenderSatelliteView(b.dc, b.window, large, satellites, ResourceArtwork());
        break;
    case Screen::Detail:
        RenderDetailView(b.dc, b.window, large, readings, metric, ResourceArtwork());
        break;
    case Screen::Home:
        RenderHomeView(b.dc, b.window, large, ResourceArtwork());
        break;
    }
    const FrameLayout frame = ComputeFrameLayout(b.window, large);
    const struct {
        int id;
        ScreenRect rect;
        bool disabled;
    } buttons[] = {
        {EXIT_BUTTON_ID, frame.exitButton, false},
        {DETAIL_BUTTON_ID, frame.detailButton, screen == Screen::Detail},
        {VIEW_BUTTON_ID, frame.viewButton, screen == Screen::Satellite},
    };
    for (const auto& button : buttons) {
        CMyButton control;
        const ButtonPictureIds ids = BarButtonPictures(button.id, large);
        control.LoadBitmaps(static_cast<UINT>(ids.normal), static_cast<UINT>(ids.selected),
                            static_cast<UINT>(ids.focused), static_cast<UINT>(ids.disabled));
        DRAWITEMSTRUCT item;
        item.CtlID = static_cast<UINT>(button.id);
        item.itemState = button.disabled ? ODS_DISABLED : 0;
        item.hDC = &b.dc;
        item.rcItem = ToRect(button.rect);
        control.DrawItem(&item);
    }
}
