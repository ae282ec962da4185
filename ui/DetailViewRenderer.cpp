#include "ui/ArtworkIds.h"
#include "ui/DashboardColours.h"
#include "ui/DrawingHelpers.h"
#include "ui/NeedleDrawing.h"
#include "ui/PlateText.h"
#include "ui/ScreenRenderers.h"
#include "ui/StatusLine.h"

#include <array>
#include <string>

namespace {

constexpr int DETAIL_BASE = 1; // this screen's number among the bases

constexpr COLORREF NEEDLE_GREY = RGB(89, 89, 89);
constexpr COLORREF NEEDLE_DARK = DARK_COLOUR;
// The hub is drawn into the cover in these colours only.
static_assert(NEEDLE_GREY != COVER_KEY && NEEDLE_DARK != COVER_KEY);

// The pieces of the screen in their stacking order. Those that move are drawn every tick;
// the others can come from the screen's base.
enum class Piece {
    Background,
    Compass,
    LatitudePlate,
    LatitudeText,
    HeadingPlate,
    HeadingText,
    LongitudePlate,
    LongitudeText,
    Speedometer,
    SpeedometerNeedle,
    Altimeter,
    AltimeterNeedles,
    FixDial, // the lamp
    SatelliteNeedle,
    SpeedPlate,
    SpeedText,
    AltitudePlate,
    AltitudeText,
    SatellitesPlate,
    SatellitesText,
    CompassNeedle,
    CompassHub, // still, but over the needle
    StatusLine, // over everything, while the source gives no live fix
};
constexpr int PIECES = static_cast<int>(Piece::StatusLine) + 1;

constexpr bool Moves(Piece piece)
{
    switch (piece) {
    case Piece::LatitudeText:
    case Piece::HeadingText:
    case Piece::LongitudeText:
    case Piece::SpeedometerNeedle:
    case Piece::AltimeterNeedles:
    case Piece::FixDial:
    case Piece::SatelliteNeedle:
    case Piece::SpeedText:
    case Piece::AltitudeText:
    case Piece::SatellitesText:
    case Piece::CompassNeedle:
    case Piece::StatusLine:
        return true;
    default:
        return false;
    }
}

// Still pieces stacked over moving ones: kept in the base's cover and drawn after the moving
// pieces of each tick.
constexpr bool Covers(Piece piece)
{
    return piece == Piece::CompassHub;
}

enum class Pass { Everything, StillOnly, MovingOnly, CoverOnly };

bool InPass(Piece piece, Pass pass)
{
    switch (pass) {
    case Pass::Everything: return true;
    case Pass::StillOnly: return !Moves(piece) && !Covers(piece);
    case Pass::MovingOnly: return Moves(piece);
    case Pass::CoverOnly: return Covers(piece);
    }
    return false;
}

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

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One frame of the screen: its pictures, layout, texts and needles, worked out up front.
class DetailFrame {
public:
    DetailFrame(const ScreenRect& window, bool largeScreen, const DashboardReadings& readings, DisplayUnits units,
                ScreenArtwork& artwork)
        : m_window(window), m_large(largeScreen), m_readings(readings), m_units(units), m_artwork(artwork)
    {
        const DetailArtworkIds ids = DetailArtwork(largeScreen);
        m_background = artwork.Picture(BACKGROUND_ID);
        m_compass = artwork.Picture(ids.compass);
        m_positionPlate = artwork.Picture(ids.positionPlate);
        m_headingPlate = artwork.Picture(ids.headingPlate);
        m_speedometer = artwork.Picture(ids.speedometer);
        m_altimeter = artwork.Picture(ids.altimeter);
        m_fixDial = artwork.Picture(FixDialId(ids, readings.fixQuality));
        m_valuePlate = artwork.Picture(ids.valuePlate);
        m_layout = ComputeDetailLayout(window, largeScreen,
                                       {PictureSize(m_compass), PictureSize(m_positionPlate),
                                        PictureSize(m_headingPlate), PictureSize(m_speedometer),
                                        PictureSize(m_altimeter), PictureSize(m_fixDial), PictureSize(m_valuePlate)});
        const DetailLayout& d = m_layout;
        const int s = d.s;
        // Without a live fix there is no reading: the needles rest at their zero stops. The
        // satellites needle counts what is used, as its plate does.
        const bool reading = HasReading(readings);
        m_speedometerStrokes = SpeedometerStrokes(d.speedometerCentre, s, d.needleLength,
                                                  reading ? SpeedInUnits(readings, units) : 0.0);
        m_altimeterStrokes = AltimeterStrokes(d.altimeterCentre, s, d.needleLength,
                                              reading ? AltitudeInUnits(readings, units) : 0.0);
        m_satelliteStrokes = SatelliteNeedleStrokes(d.satellitePivot, s, d.needleLength, readings.satsUsed);
        m_statusRect = readings.status.empty() ? ScreenRect{} : DetailStatusLineRect(d, window);
        if (m_compass != nullptr) {
            m_compassStrokes = CompassStrokes(d.compassCentre, s, d.compassWidth, reading ? readings.heading : 0.0);
            // The hub, the last stroke, is the same whatever the heading.
            m_hubStrokes.assign(m_compassStrokes.end() - 1, m_compassStrokes.end());
            m_compassStrokes.pop_back();
        }
        for (int i = 0; i < PIECES; ++i)
            m_bounds[static_cast<std::size_t>(i)] = WorkOutBounds(static_cast<Piece>(i));
    }

    ScreenBaseKey BaseKey() const
    {
        return {DETAIL_BASE,
                m_window,
                m_large,
                &m_artwork,
                {m_background, m_compass, m_positionPlate, m_headingPlate, m_speedometer, m_altimeter, m_valuePlate},
                {PictureSize(m_fixDial)}};
    }

    ScreenRect HubBounds() const { return Bounds(Piece::CompassHub); }

    // The base holds every still piece under every moving one; that is the frame only when no
    // moving piece reaches a still piece stacked above it (a window too small for the layout
    // can make plates overlap).
    bool MovingPiecesStayOnTop() const
    {
        for (int i = 0; i < PIECES; ++i) {
            const auto moving = static_cast<Piece>(i);
            if (!Moves(moving))
                continue;
            const ScreenRect reach = Bounds(moving);
            for (int j = i + 1; j < PIECES; ++j) {
                const auto still = static_cast<Piece>(j);
                if (!Moves(still) && !Covers(still) && Overlap(reach, Bounds(still)))
                    return false;
            }
            // The cover is drawn after every moving piece: none may come after it.
            for (int j = 0; j < i; ++j)
                if (Covers(static_cast<Piece>(j)) && Overlap(reach, Bounds(static_cast<Piece>(j))))
                    return false;
        }
        return true;
    }

    // `origin` is where (0, 0) of `buffer` lies on the screen: the cover's own corner. With
    // `drawn`, each piece's changed rectangle is collected.
    void Draw(CDC& buffer, Pass pass, ScreenPoint origin = {}, DrawnRects* drawn = nullptr)
    {
        // The moving pieces and the cover are drawn from no picture of the base.
        if (pass == Pass::Everything || pass == Pass::StillOnly)
            m_artwork.Ready(BaseKey().pictures);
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
        CreateDashboardFont(labelFont, m_layout.fontHeight, FW_BOLD);
        const NeedleTools tools{&whitePen, &wideWhitePen, &thickGreyPen, &darkPen,
                                &orangeBrush, &greyBrush, &darkBrush, &whiteBrush};

        // The buffer gets its own selections back however the frame ends; a tool that failed
        // to be made selects nothing.
        DCStateSaver saved(buffer);
        buffer.SelectObject(&orangePen);
        buffer.SelectObject(&labelFont);
        buffer.SelectObject(&orangeBrush);
        for (int i = 0; i < PIECES; ++i) {
            const auto piece = static_cast<Piece>(i);
            if (!InPass(piece, pass))
                continue;
            DrawPiece(buffer, piece, tools, origin);
            if (drawn != nullptr)
                drawn->EndStep();
        }
    }

private:
    void DrawPiece(CDC& buffer, Piece piece, const NeedleTools& tools, ScreenPoint origin)
    {
        const DetailLayout& d = m_layout;
        switch (piece) {
        case Piece::Background: StretchPicture(buffer, m_background, d.background); break;
        case Piece::Compass: DrawOverlay(buffer, m_compass, d.compass); break;
        case Piece::LatitudePlate: DrawOverlay(buffer, m_positionPlate, d.latitudePlate); break;
        case Piece::LatitudeText: DrawPlateText(buffer, d.latitudeText, LatitudeText(m_readings)); break;
        case Piece::HeadingPlate: DrawOverlay(buffer, m_headingPlate, d.headingPlate); break;
        case Piece::HeadingText: DrawPlateText(buffer, d.headingText, HeadingText(m_readings)); break;
        case Piece::LongitudePlate: DrawOverlay(buffer, m_positionPlate, d.longitudePlate); break;
        case Piece::LongitudeText: DrawPlateText(buffer, d.longitudeText, LongitudeText(m_readings)); break;
        case Piece::Speedometer: DrawOverlay(buffer, m_speedometer, d.speedometer); break;
        case Piece::SpeedometerNeedle:
            buffer.SelectObject(tools.whitePen);
            DrawNeedleStrokes(buffer, tools, m_speedometerStrokes);
            break;
        case Piece::Altimeter: DrawOverlay(buffer, m_altimeter, d.altimeter); break;
        case Piece::AltimeterNeedles: DrawNeedleStrokes(buffer, tools, m_altimeterStrokes); break;
        case Piece::FixDial: DrawOverlay(buffer, m_fixDial, d.fixDial); break;
        case Piece::SatelliteNeedle: DrawNeedleStrokes(buffer, tools, m_satelliteStrokes); break;
        case Piece::SpeedPlate: DrawOverlay(buffer, m_valuePlate, d.speedPlate); break;
        case Piece::SpeedText: DrawPlateText(buffer, d.speedText, SpeedText(m_readings, m_units)); break;
        case Piece::AltitudePlate: DrawOverlay(buffer, m_valuePlate, d.altitudePlate); break;
        case Piece::AltitudeText: DrawPlateText(buffer, d.altitudeText, AltitudeText(m_readings, m_units)); break;
        case Piece::SatellitesPlate: DrawOverlay(buffer, m_valuePlate, d.satellitesPlate); break;
        case Piece::SatellitesText: DrawPlateText(buffer, d.satellitesText, SatellitesText(m_readings)); break;
        case Piece::CompassNeedle: DrawNeedleStrokes(buffer, tools, m_compassStrokes); break;
        case Piece::CompassHub: DrawNeedleStrokes(buffer, tools, Moved(m_hubStrokes, origin)); break;
        case Piece::StatusLine: DrawStatusLine(buffer, m_statusRect, d.s, m_readings.status); break;
        }
    }

    // The strokes as seen from `origin`: whole-pixel moves leave the pixels they draw the same.
    static std::vector<NeedleStroke> Moved(std::vector<NeedleStroke> strokes, ScreenPoint origin)
    {
        for (NeedleStroke& stroke : strokes)
            for (ScreenPoint& p : stroke.points)
                p = {p.x - origin.x, p.y - origin.y};
        return strokes;
    }

    ScreenRect Bounds(Piece piece) const { return m_bounds[static_cast<std::size_t>(piece)]; }

    // Where a piece can draw: a picture's rectangle (nothing when it is missing), a text's
    // rectangle (the text is clipped to it), the strokes of a needle with their pens' reach.
    ScreenRect WorkOutBounds(Piece piece) const
    {
        const DetailLayout& d = m_layout;
        auto picture = [](const CBitmap* p, const ScreenRect& r) { return p != nullptr ? r : ScreenRect{}; };
        switch (piece) {
        case Piece::Background: return picture(m_background, d.background);
        case Piece::Compass: return picture(m_compass, d.compass);
        case Piece::LatitudePlate: return picture(m_positionPlate, d.latitudePlate);
        case Piece::LatitudeText: return d.latitudeText;
        case Piece::HeadingPlate: return picture(m_headingPlate, d.headingPlate);
        case Piece::HeadingText: return d.headingText;
        case Piece::LongitudePlate: return picture(m_positionPlate, d.longitudePlate);
        case Piece::LongitudeText: return d.longitudeText;
        case Piece::Speedometer: return picture(m_speedometer, d.speedometer);
        case Piece::SpeedometerNeedle: return NeedleStrokesBounds(m_speedometerStrokes);
        case Piece::Altimeter: return picture(m_altimeter, d.altimeter);
        case Piece::AltimeterNeedles: return NeedleStrokesBounds(m_altimeterStrokes);
        case Piece::FixDial: return picture(m_fixDial, d.fixDial);
        case Piece::SatelliteNeedle: return NeedleStrokesBounds(m_satelliteStrokes);
        case Piece::SpeedPlate: return picture(m_valuePlate, d.speedPlate);
        case Piece::SpeedText: return d.speedText;
        case Piece::AltitudePlate: return picture(m_valuePlate, d.altitudePlate);
        case Piece::AltitudeText: return d.altitudeText;
        case Piece::SatellitesPlate: return picture(m_valuePlate, d.satellitesPlate);
        case Piece::SatellitesText: return d.satellitesText;
        case Piece::CompassNeedle: return NeedleStrokesBounds(m_compassStrokes);
        case Piece::CompassHub: return NeedleStrokesBounds(m_hubStrokes);
        case Piece::StatusLine: return m_statusRect;
        }
        return {};
    }

    ScreenRect m_window;
    bool m_large;
    const DashboardReadings& m_readings;
    DisplayUnits m_units;
    ScreenArtwork& m_artwork;
    CBitmap* m_background = nullptr;
    CBitmap* m_compass = nullptr;
    CBitmap* m_positionPlate = nullptr;
    CBitmap* m_headingPlate = nullptr;
    CBitmap* m_speedometer = nullptr;
    CBitmap* m_altimeter = nullptr;
    CBitmap* m_fixDial = nullptr;
    CBitmap* m_valuePlate = nullptr;
    DetailLayout m_layout;
    ScreenRect m_statusRect; // empty without a status line
    std::vector<NeedleStroke> m_speedometerStrokes, m_altimeterStrokes, m_satelliteStrokes, m_compassStrokes,
        m_hubStrokes;
    std::array<ScreenRect, PIECES> m_bounds{};
};

} // namespace

void RenderDetailView(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                      DisplayUnits units, ScreenArtwork& artwork)
{
    DetailFrame(window, largeScreen, readings, units, artwork).Draw(buffer, Pass::Everything);
}

void DrawDetailScreen(CDC& buffer, const ScreenRect& window, bool largeScreen, const DashboardReadings& readings,
                      DisplayUnits units, ScreenArtwork& artwork, ScreenBase& base)
{
    DetailFrame frame(window, largeScreen, readings, units, artwork);
    const ScreenBaseKey key = frame.BaseKey();
    const bool overBase = frame.MovingPiecesStayOnTop();
    CDC* still = nullptr;
    if (overBase && !base.Holds(key) && (still = base.Rebuild(key)) != nullptr) {
        FillScreenFrame(*still, window, largeScreen);
        frame.Draw(*still, Pass::StillOnly);
        const ScreenRect hub = frame.HubBounds();
        if (CDC* cover = base.RebuildCover(hub))
            frame.Draw(*cover, Pass::CoverOnly, {hub.left, hub.top});
        artwork.BaseDrawn(key.pictures);
    }
    if (!overBase || !base.Holds(key)) {
        base.ForgetBuffer();
        FillScreenFrame(buffer, window, largeScreen);
        frame.Draw(buffer, Pass::Everything);
        return;
    }
    base.Restore(buffer);
    // As the frame's fills leave it.
    buffer.SetBkColor(BACKGROUND_COLOUR);
    // Where this tick draws over the base, for the next tick to put back.
    DrawnRects drawn(buffer);
    frame.Draw(buffer, Pass::MovingOnly, {}, &drawn);
    if (base.HoldsCover())
        base.DrawCover(buffer);
    else
        frame.Draw(buffer, Pass::CoverOnly);
    drawn.EndStep();
    base.DrewOver(buffer, drawn.Take());
}
