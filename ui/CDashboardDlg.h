#pragma once
// The dashboard: the program's only window, a full-screen modal dialog that owns the
// GPS receiver and, once a second, copies the fix into display units and redraws the
// current screen (Satellite view, Detail View or Home) into an off-screen buffer that
// its paint copies to the window in one block.
#include "core/SatelliteInfo.h"
#include "gps/CGpsReceiver.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/CButton.h"
#include "platform/window/CDialog.h"
#include "ui/CMyButton.h"
#include "ui/DashboardReadings.h"
#include "ui/DisplayUnits.h"
#include "ui/ScreenArtwork.h"
#include "ui/ScreenBase.h"
#include "ui/ScreenLayouts.h"

#include <optional>
#include <vector>

inline constexpr UINT_PTR REFRESH_TIMER_ID = 1234;
inline constexpr UINT REFRESH_PERIOD_MS = 1000;
// Until the first regular tick, this timer asks the source for its first data this
// often and makes one tick as soon as it is there, so a source that already has a
// fix is on screen at once and not a period after the start; then it stops itself.
inline constexpr UINT_PTR FIRST_DATA_TIMER_ID = 1235;
inline constexpr UINT FIRST_DATA_POLL_MS = 20;

// Dialog template and controls
inline constexpr int IDD_KELVANE_DIALOG = 102;
inline constexpr int IDC_EXIT = 1000;
inline constexpr int IDC_VIEW = 1001;
inline constexpr int IDC_HOME = 1002;
inline constexpr int IDC_METRIC = 1004;
inline constexpr int IDC_DETAIL_VIEW = 1005;
// The application icon
inline constexpr UINT IDR_MAINFRAME = 128;

// The dashboard's caption, unit setting and bar texts
inline constexpr wchar_t DASHBOARD_CAPTION[] = L"Kelvane";
inline constexpr wchar_t METRIC_VALUE_NAME[] = L"Metric"; // in the section named by the application

// Satellites for the Satellite view, in table order.
using SatelliteList = std::vector<SatelliteInfo>;

// Dialog template 102.
DialogTemplate DashboardDialogTemplate();

// The large-screen rule (IsLargeScreenSize) for a window in screen coordinates.
BOOL IsLargeScreen(const RECT& windowRect);

class CDashboardDlg : public CDialog {
public:
    explicit CDashboardDlg(CWnd* pParent = nullptr);
    ~CDashboardDlg() override;

    COLORREF m_crButtonBar = 0;     // the button bar, 0x848484
    COLORREF m_crBackground = 0;    // above the bar, 0x636363; also the transparency key
    BOOL m_bLargeScreen = FALSE;    // the large artwork set (and scale 2) is in use
    BOOL m_bDetailView = FALSE;     // when Home is not current: TRUE Detail View, FALSE Satellite view
    int m_nHomeShow = SW_HIDE;      // SW_SHOWNORMAL while Home is current
    BOOL m_bGpsOpen = FALSE;        // the receiver opened and is not yet closed
    BOOL m_bAwaitingFirstData = FALSE; // FIRST_DATA_TIMER_ID runs
    DashboardReadings m_readings;   // the display copy of the fix
    CDC m_dcMem;                    // the off-screen buffer's context
    CBitmap m_bmpBuffer;            // the window's size, made again when that changes
    SatelliteList m_satellites;     // for the Satellite view
    CGpsReceiver m_receiver;
    HICON m_hIcon = 0;
    CMyButton m_btnExit;            // 1000 "Exit"
    CMyButton m_btnView;            // 1001 "View"
    CMyButton m_btnHome;            // 1002 "Home"
    CMyButton m_btnDetail;          // 1005 "Detail View"
    CButton m_chkMetric;            // 1004 "Use metric system", checked = metric
    // What the unticked box shows: imperial, or nautical for a run asked for them.
    DisplayUnits m_uncheckedUnits = DisplayUnits::Imperial;
    DashboardArtwork m_artwork;    // the pictures of the Satellite and Detail screens
    ScreenBase m_screenBase;       // what does not move of the current screen

    // The screen renderers: each draws the whole screen into m_dcMem, starting with
    // DrawScreenFrame. Virtual so a test can stand in a failing one.
    virtual void DrawSatelliteView();
    virtual void DrawDetailView();
    virtual void DrawHomeView();
    // The first drawing step of every screen: full screen, button pictures, background,
    // bar layout. Without bFill the fills are left to the screen's base.
    void DrawScreenFrame(BOOL bFill = TRUE);

    // Framework overrides
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The message map's handlers
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    // The regular tick: refresh, readings, and the frame when it changed.
    void Tick();
    void OnExit();
    void OnView();
    void OnHome();
    void OnMetric();
    void OnDetailView();
    // The satellite or the detail screen, drawn at once under the busy cursor.
    void ShowScreen(BOOL bDetailView);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Everything a tick's frame is drawn from, screen state included, so a tick
    // that would draw the frame already shown draws and paints nothing.
    struct FrameInputs {
        int homeShow = SW_HIDE;
        BOOL detailView = FALSE;
        BOOL largeScreen = FALSE;
        RECT window{};
        int metricCheck = BST_UNCHECKED;
        BOOL metricEnabled = FALSE; // the renderers' frame step disables the hidden box
        const CWnd* focus = nullptr; // the bar buttons show it when painted
        DashboardReadings readings;  // the Detail View's
        SatelliteList satellites;    // the Satellite view's, in table order
    };
    // The inputs of the last frame a tick drew; empty when a command or a failed
    // renderer drew since, so the next tick draws whatever it finds.
    std::optional<FrameInputs> m_drawnFrame;

private:
    FrameInputs CurrentFrameInputs(SatelliteList satellites) const;
    // Makes the off-screen buffer the window's size, when it is not.
    void FitBufferToWindow();
};
