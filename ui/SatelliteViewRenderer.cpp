/*
 * Draws the satellite screen: a sky plot with one marker per satellite and, below it, a panel of
 * level marks with labels. SatelliteFrame fetches the pictures and computes the layout once, then
 * draws in three passes, still pieces, moving pieces and status line, each over the one before.
 * RenderSatelliteView runs all three straight into the buffer. DrawSatelliteScreen keeps the still
 * pass in a ScreenBase, redraws it only when its key changes, and tells the base which rectangles
 * the other two passes touched, so that the next tick can put back just those.
 */
#include "ui/ArtworkIds.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenRenderers.h"
#include "ui/SkyPlotLayout.h"
#include "ui/StatusLine.h"

#include <string>
#include <vector>

namespace {

constexpr int SATELLITE_BASE = 2; // this screen's number among the bases

// Everything that does not move (background, dial, centre cross, panel) lies under
// everything that does (markers, level marks, labels), so the base never needs the pieces in
// between.
class SatelliteFrame {
public:
    // The layout needs only the pictures' sizes, which stay known after their pixels are let go,
    // so building a frame does not call for Ready.
    SatelliteFrame(const ScreenRect& window, bool largeScreen, ScreenArtwork& artwork)
        : m_window(window), m_large(largeScreen), m_artwork(artwork)
    {
        const SatelliteArtworkIds ids = SatelliteArtwork(largeScreen);
        m_background = artwork.Picture(BACKGROUND_ID);
        m_dial = artwork.Picture(ids.dial);
        m_panel = artwork.Picture(ids.panel);
        m_layout = ComputeSatelliteLayout(window, largeScreen, {PictureSize(m_dial), PictureSize(m_panel)});
    }

    // Holds what DrawStill depends on. Readings and satellites are left out, so a new fix does not
    // cause a rebuild; a new input to DrawStill must be added here, or a stale base would stay on
    // screen.
    ScreenBaseKey BaseKey() const
    {
        return {SATELLITE_BASE, m_window, m_large, &m_artwork, {m_background, m_dial, m_panel}, {}};
    }

    void DrawStill(CDC& buffer)
    {
        // An earlier BaseDrawn may have let these pixels go, so they are brought back before
        // anything is drawn from them.
        m_artwork.Ready(BaseKey().pictures);
        const SatelliteLayout& l = m_layout;
        const int s = l.s;
        CPen outlinePen(PS_SOLID, 1, ORANGE_COLOUR);
        // Declared after the pen, so it is destroyed first and the buffer drops the pen before the
        // pen itself goes.
        DCStateSaver saved(buffer);
        StretchPicture(buffer, m_background, l.background);
        if (m_dial != nullptr)
            DrawTransparentBitmap(&buffer, l.dial.left, l.dial.top, m_dial, m_dial->Width(), m_dial->Height());

        // The cross reaches 10 * s pixels from the centre each way and is drawn after the dial,
        // which would otherwise cover it.
        buffer.SelectObject(&outlinePen);
        buffer.MoveToEx(l.centre.x - 10 * s, l.centre.y);
        buffer.LineTo(l.centre.x + 10 * s, l.centre.y);
        buffer.MoveToEx(l.centre.x, l.centre.y - 10 * s);
        buffer.LineTo(l.centre.x, l.centre.y + 10 * s);

        if (m_panel != nullptr)
            DrawTransparentBitmap(&buffer, l.panel.x, l.panel.y, m_panel, m_panel->Width(), m_panel->Height());
    }

    // `sky` holds every satellite to place; the panel takes its columns from PanelSlots. With
    // `drawn`, the rectangles changed by each marker, label, level mark and column label are
    // collected.
    void DrawMoving(CDC& buffer, const std::vector<SatelliteInfo>& sky, DrawnRects* drawn = nullptr)
    {
        // Closes one rectangle of the collected list; without a collector, as in
        // RenderSatelliteView, it does nothing.
        auto endStep = [drawn] {
            if (drawn != nullptr)
                drawn->EndStep();
        };
        const SatelliteLayout& l = m_layout;
        CPen outlinePen(PS_SOLID, 1, ORANGE_COLOUR);
        CPen inFixLevelPen(PS_SOLID, 2, RGB(0, 255, 0));
        CPen outOfFixLevelPen(PS_SOLID, 2, RGB(255, 0, 0));
        CBrush inFixFill(RGB(0, 200, 0));
        CBrush outOfFixFill(RGB(200, 0, 0));
        CFont labelFont;
        CreateDashboardFont(labelFont, 11 * l.s, FW_NORMAL);

        // The buffer gets its own selections back however the frame ends.
        DCStateSaver saved(buffer);
        // Selected before any text is measured, because GetTextExtentPoint32W uses the current
        // font and both label placements rest on those widths.
        buffer.SelectObject(&labelFont);

        // Points into `sky`, so it must not outlive this call or a change to that vector.
        struct Placed {
            const SatelliteInfo* satellite;
            MarkerShape shape;
            std::wstring label;
        };
        // These two grow together, one entry each per satellite kept, so index k means the same
        // satellite in both and in `labels`.
        std::vector<Placed> shown;
        std::vector<SkyLabelRequest> requests;
        for (const SatelliteInfo& r : sky) {
            if (r.prn <= 0)
                continue;
            const ScreenPoint centre = SatelliteMarkerCentre(l, r.elevation, r.azimuth);
            const MarkerShape shape = MarkerShapeOf(r.gnss);
            std::wstring label = SatelliteLabel(r);
            const SIZE text = buffer.GetTextExtentPoint32W(label.c_str(), static_cast<int>(label.size()));
            requests.push_back({centre, MarkerBounds(shape, centre, l.s), {text.cx, text.cy}});
            shown.push_back({&r, shape, std::move(label)});
        }
        // Labels are placed in one call after the loop, since keeping one clear of later markers
        // needs all the marker bounds.
        const std::vector<ScreenRect> labels = PlaceSkyLabels(requests, l.dial, l.s);

        // Each marker, then its label, in list order: a later marker covers an earlier one,
        // and the placement keeps labels out from under the markers that follow them.
        for (std::size_t k = 0; k < shown.size(); ++k) {
            buffer.SelectObject(&outlinePen);
            buffer.SelectObject(shown[k].satellite->used != 0 ? &inFixFill : &outOfFixFill);
            DrawMarker(buffer, shown[k].shape, requests[k].centre, requests[k].marker);
            buffer.SetTextColor(WHITE_COLOUR);
            buffer.SetBkMode(TRANSPARENT);
            // A square of 40 * s from the placed corner gives the text room; the text starts at
            // its top left, so the placement decides where it appears.
            RECT labelRect = ToRect({labels[k].left, labels[k].top, labels[k].left + 40 * l.s, labels[k].top + 40 * l.s});
            buffer.DrawTextW(shown[k].label.c_str(), -1, &labelRect, DT_SINGLELINE);
            endStep();
        }

        // PanelSlots gives exactly SATELLITE_SLOTS entries, padded when there are fewer
        // satellites, so the loop below can index every slot without a size check.
        const std::vector<SatelliteInfo> slots = PanelSlots(sky);
        std::vector<std::wstring> columnLabels;
        std::vector<int> widths;
        for (const SatelliteInfo& r : slots) {
            columnLabels.push_back(SatelliteLabel(r));
            widths.push_back(buffer.GetTextExtentPoint32W(columnLabels.back().c_str(),
                                                          static_cast<int>(columnLabels.back().size()))
                                 .cx);
        }
        // The rows come from all the widths together, so every column label is measured before the
        // first one is drawn.
        const std::vector<int> rows = PanelLabelRows(l, widths);
        for (int i = 0; i < SATELLITE_SLOTS; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            const SatelliteInfo& r = slots[k];
            if (r.prn > 0) {
                // Screen y grows downwards, so a stronger signal is subtracted from the baseline:
                // a baseline of 400 and a rise of 30 put the mark at y 370.
                const int y = l.baseline - SatelliteLevelRise(l, r.snr);
                buffer.SelectObject(r.used != 0 ? &inFixLevelPen : &outOfFixLevelPen);
                buffer.MoveToEx(l.columnLeft[i], y);
                buffer.LineTo(l.columnLeft[i] + l.columnWidth, y);
                endStep();
            }
            buffer.SelectObject(&outlinePen);
            buffer.SetTextColor(ORANGE_COLOUR);
            buffer.SetBkMode(TRANSPARENT);
            RECT columnRect = ToRect(PanelLabelRect(l, i, widths[k], rows[k]));
            buffer.DrawTextW(columnLabels[k].c_str(), static_cast<int>(columnLabels[k].size()), &columnRect, DT_CENTER);
            // Every slot ends a step here, even an empty one, while an occupied slot has already
            // ended one for its level mark.
            endStep();
        }
    }

    // Over everything else: what the screen says of the source while it gives no live fix.
    void DrawStatus(CDC& buffer, const DashboardReadings& readings)
    {
        DrawStatusLine(buffer, SatelliteStatusLineRect(m_layout, m_window), m_layout.s, readings.status);
    }

private:
    // Uses the pen and brush the caller has selected for outline and fill. A disc fills its
    // bounds; any other shape is a polygon built from its outline around the centre, and `bounds`
    // is then not used.
    void DrawMarker(CDC& buffer, MarkerShape shape, ScreenPoint centre, const ScreenRect& bounds) const
    {
        if (shape == MarkerShape::Disc) {
            buffer.Ellipse(ToRect(bounds));
            return;
        }
        std::vector<POINT> corners;
        for (const ScreenPoint& p : MarkerOutline(shape, centre, m_layout.s))
            corners.push_back({p.x, p.y});
        buffer.Polygon(corners.data(), static_cast<int>(corners.size()));
    }

    ScreenRect m_window;
    bool m_large;
    ScreenArtwork& m_artwork;
    CBitmap* m_background = nullptr;
    CBitmap* m_dial = nullptr;
    CBitmap* m_panel = nullptr;
    SatelliteLayout m_layout;
};

} // namespace

// Draws the whole screen without a base. The frame's fills are not part of it, so the caller lays
// them down first.
void RenderSatelliteView(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                         const std::vector<SatelliteInfo>& satellites, ScreenArtwork& artwork)
{
    SatelliteFrame frame(window, largeScreen, artwork);
    frame.DrawStill(buffer);
    frame.DrawMoving(buffer, satellites);
    frame.DrawStatus(buffer, readings);
}

// Runs one tick in a fixed order: make sure the base is current, restore it, draw what moves, then
// report the rectangles. Drawing before Restore would be wiped out, and a piece left out of the
// report would leave a trail on later ticks.
void DrawSatelliteScreen(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                         const std::vector<SatelliteInfo>& satellites, ScreenArtwork& artwork, ScreenBase& base)
{
    SatelliteFrame frame(window, largeScreen, artwork);
    const ScreenBaseKey key = frame.BaseKey();
    if (!base.Holds(key)) {
        CDC* still = base.Rebuild(key);
        // With no bitmap for the base, the tick draws everything directly, so the screen still
        // appears, only with more work.
        if (still == nullptr) {
            FillScreenFrame(buffer, window, largeScreen);
            RenderSatelliteView(buffer, window, largeScreen, readings, satellites, artwork);
            return;
        }
        FillScreenFrame(*still, window, largeScreen);
        frame.DrawStill(*still);
        // Comes only after DrawStill, when the base holds the pictures' pixels and the artwork can
        // spare its own.
        artwork.BaseDrawn(key.pictures);
    }
    base.Restore(buffer);
    // As the frame's fills leave it.
    buffer.SetBkColor(BACKGROUND_COLOUR);
    // Where this tick draws over the base, for the next tick to put back.
    DrawnRects drawn(buffer);
    frame.DrawMoving(buffer, satellites, &drawn);
    frame.DrawStatus(buffer, readings);
    // DrawStatus does not end a step itself, so this closes the one holding the status line.
    drawn.EndStep();
    base.DrewOver(buffer, drawn.Take());
}
