#include "ui/CDashboardDlg.h"

#include "platform/gdi/FontRasterizer.h"
#include "platform/window/CPaintDC.h"
#include "platform/window/CWinApp.h"
#include "ui/DashboardColours.h"
#include "ui/DashboardShell.h"
#include "ui/DashboardTickSink.h"
#include "ui/ReadingsFromReceiver.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Runs the action however the scope ends, by return or by exception, so a
// device context or the refresh timer is never left behind.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : m_action(action) {}
    ~ScopeExit() { m_action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action m_action;
};

// Doubles compared by their bits: -0.0 and 0.0 may be written differently (a
// hemisphere), and a value that is not a number is never taken as unchanged.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 && a == a;
}

bool SameFrame(const CDashboardDlg::FrameInputs& a, const CDashboardDlg::FrameInputs& b)
{
    return a.homeShow == b.homeShow && a.detailView == b.detailView && a.largeScreen == b.largeScreen
        && a.window.left == b.window.left && a.window.top == b.window.top && a.window.right == b.window.right
        && a.window.bottom == b.window.bottom && a.metricCheck == b.metricCheck
        && a.metricEnabled == b.metricEnabled && a.focus == b.focus && SameReadings(a.readings, b.readings)
        && a.satellites == b.satellites;
}

// The section of the unit setting is named by the application name.
const wchar_t* SettingsSection(const CWinApp& app)
{
    return app.m_pszAppName.c_str();
}

} // namespace

bool SameReadings(const DashboardReadings& a, const DashboardReadings& b)
{
    return SameBits(a.heading, b.heading) && SameBits(a.speedKmh, b.speedKmh) && SameBits(a.speedMph, b.speedMph)
        && SameBits(a.altitudeM, b.altitudeM) && SameBits(a.altitudeFt, b.altitudeFt)
        && SameBits(a.latMinutes, b.latMinutes) && SameBits(a.lonMinutes, b.lonMinutes)
        && a.fixQuality == b.fixQuality && a.satsInView == b.satsInView && a.satsUsed == b.satsUsed
        && a.sourceState == b.sourceState && a.status == b.status;
}

DialogTemplate DashboardDialogTemplate()
{
    DialogTemplate dialog;
    dialog.caption = DASHBOARD_CAPTION;
    dialog.cx = 566;
    dialog.cy = 310;
    dialog.controls = {
        {IDC_METRIC, 0x50010003, L"Use metric system", 16, 181, 74, 10},
        {IDC_VIEW, 0x5001000B, L"View", 55, 289, 50, 14},
        {IDC_DETAIL_VIEW, 0x5001000B, L"Detail View", 105, 289, 50, 14},
        {IDC_HOME, 0x5001000B, L"Home", 153, 289, 50, 14},
        {IDC_EXIT, 0x5001000B, L"Exit", 509, 289, 50, 14},
    };
    return dialog;
}

BOOL IsLargeScreen(const RECT& windowRect)
{
    return IsLargeScreenSize(windowRect.right - windowRect.left, windowRect.bottom - windowRect.top) ? TRUE : FALSE;
}

CDashboardDlg::CDashboardDlg(CWnd* pParent)
    : CDialog(DashboardDialogTemplate(), pParent)
{
    m_hIcon = IDR_MAINFRAME;
    m_bGpsOpen = FALSE;
}

CDashboardDlg::~CDashboardDlg()
{
    // A dialog still on screen goes now, while its handlers and members exist.
    DestroyWindow();
}

void CDashboardDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXIT, m_btnExit);
    DDX_Control(pDX, IDC_VIEW, m_btnView);
    DDX_Control(pDX, IDC_HOME, m_btnHome);
    DDX_Control(pDX, IDC_METRIC, m_chkMetric);
    DDX_Control(pDX, IDC_DETAIL_VIEW, m_btnDetail);
}

LRESULT CDashboardDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
               HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_EXIT:
                OnExit();
                return 0;
            case IDC_VIEW:
                OnView();
                return 0;
            case IDC_HOME:
                OnHome();
                return 0;
            case IDC_METRIC:
                OnMetric();
                return 0;
            case IDC_DETAIL_VIEW:
                OnDetailView();
                return 0;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CDashboardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    ShowDoneButton();
    SetForegroundWindow();
    CurrentDashboardShell().SetFullScreen(this);
    CurrentDashboardShell().HideMenuBar(this);

    m_crButtonBar = BUTTON_BAR_COLOUR;
    m_crBackground = BACKGROUND_COLOUR;

    CDC* pDC = GetDC();
    ScopeExit releaseDC([&] { ReleaseDC(pDC); });
    RECT rect;
    GetWindowRect(&rect);
    if (!m_dcMem.IsCreated()) {
        m_dcMem.CreateCompatibleDC(pDC);
        FitBufferToWindow();
    }

    SendMessage(WM_SETICON, ICON_BIG, static_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, static_cast<LPARAM>(m_hIcon));

    m_bLargeScreen = IsLargeScreen(rect);

    if (!m_bGpsOpen && Succeeded(m_receiver.Open()))
        m_bGpsOpen = TRUE;

    UINT metric = 1;
    if (CWinApp* app = AfxGetApp())
        metric = app->GetProfileInt(SettingsSection(*app), METRIC_VALUE_NAME, 1);
    m_chkMetric.SetCheck(metric != 0 ? BST_CHECKED : BST_UNCHECKED);

    m_btnHome.EnableWindow(FALSE);

    OnView();
    SetTimer(REFRESH_TIMER_ID, REFRESH_PERIOD_MS, nullptr);
    m_bAwaitingFirstData = m_bGpsOpen;
    if (m_bAwaitingFirstData)
        SetTimer(FIRST_DATA_TIMER_ID, FIRST_DATA_POLL_MS, nullptr);
    // The first screen is drawn, its faces resolved: fontconfig's configuration is not
    // needed again unless another face is.
    ReleaseFontConfiguration();
    return TRUE;
}

void CDashboardDlg::FitBufferToWindow()
{
    if (!m_dcMem.IsCreated())
        return;
    RECT rect;
    GetWindowRect(&rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (m_bmpBuffer.IsCreated() && m_bmpBuffer.Width() == width && m_bmpBuffer.Height() == height)
        return;
    // The window's size exactly (a square of its longer side, as before, held a third more
    // at 480x640), made again at a turn or a new size. What the old one held stays where
    // both reach, so a paint before the next drawing shows what it showed before; that
    // drawing starts from the whole base.
    CBitmap fitted;
    if (width > 0 && height > 0 && fitted.CreateCompatibleBitmap(&m_dcMem, width, height)) {
        CDC copy;
        if (copy.CreateCompatibleDC(&m_dcMem)) {
            copy.SelectObject(&fitted);
            copy.BitBlt(0, 0, width, height, &m_dcMem, 0, 0, SRCCOPY);
            copy.DeleteDC();
        }
    }
    m_dcMem.SelectObject(CBitmap::NoBitmap());
    m_bmpBuffer = std::move(fitted);
    if (m_bmpBuffer.IsCreated())
        m_dcMem.SelectObject(&m_bmpBuffer);
    m_screenBase.ForgetBuffer();
    m_drawnFrame.reset();
}

CDashboardDlg::FrameInputs CDashboardDlg::CurrentFrameInputs(SatelliteList satellites) const
{
    FrameInputs inputs;
    inputs.homeShow = m_nHomeShow;
    inputs.detailView = m_bDetailView;
    inputs.largeScreen = m_bLargeScreen;
    GetWindowRect(&inputs.window);
    inputs.metricCheck = m_chkMetric.GetCheck();
    inputs.metricEnabled = m_chkMetric.IsWindowEnabled();
    inputs.focus = GetFocus();
    // Each screen is drawn from its own readings only.
    if (m_nHomeShow == SW_HIDE && m_bDetailView)
        inputs.readings = m_readings;
    if (m_nHomeShow == SW_HIDE && !m_bDetailView) {
        inputs.satellites = std::move(satellites);
        // Of the readings the Satellite view shows only its status line.
        inputs.readings.sourceState = m_readings.sourceState;
        inputs.readings.status = m_readings.status;
    }
    return inputs;
}

void CDashboardDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == FIRST_DATA_TIMER_ID && !m_receiver.HasFirstData())
        return;
    // The wait ends with the first data or the first regular tick, whichever comes
    // first: later data is at most a period away anyway, and a source that never
    // answers must not keep the program awake.
    if (m_bAwaitingFirstData) {
        m_bAwaitingFirstData = FALSE;
        KillTimer(FIRST_DATA_TIMER_ID);
    }
    Tick();
}

void CDashboardDlg::Tick()
{
    if (m_bGpsOpen)
        m_receiver.Refresh();

    // The refresh that writes the scalars runs on this thread, so no lock is needed.
    m_readings = ReadingsFromReceiver(m_receiver);

    const bool satelliteView = m_nHomeShow == SW_HIDE && !m_bDetailView;
    SatelliteList table;
    if (satelliteView && m_bGpsOpen)
        table = m_receiver.SatelliteTable();
    if (IDashboardTickSink* sink = CurrentDashboardTickSink()) {
        DashboardTick tick;
        tick.readings = m_readings;
        tick.satellites = satelliteView || !m_bGpsOpen ? table : m_receiver.SatelliteTable();
        tick.gpsd = m_receiver.GetFixDetails();
        tick.units = m_chkMetric.SendMessage(BM_GETCHECK) == BST_CHECKED ? DisplayUnits::Metric : m_uncheckedUnits;
        RECT window;
        GetWindowRect(&window);
        sink->OnDashboardTick({tick, window.right - window.left, window.bottom - window.top});
    }
    FrameInputs inputs = CurrentFrameInputs(table);
    // At 1 Hz most of the program's time went into frames identical to the one shown.
    if (m_drawnFrame && SameFrame(*m_drawnFrame, inputs))
        return;
    m_drawnFrame.reset();

    m_screenBase.TakeChanges(); // from before this tick
    if (m_nHomeShow != SW_HIDE) {
        DrawHomeView();
    } else if (m_bDetailView) {
        DrawDetailView();
    } else {
        m_satellites = std::move(table);
        DrawSatelliteView();
    }
    // Over the base, only what this tick drew and what it put back from the last one
    // changed; anything else may have changed all of the buffer.
    if (const std::optional<std::vector<ScreenRect>> changes = m_screenBase.TakeChanges()) {
        for (const ScreenRect& r : *changes) {
            const RECT rect{r.left, r.top, r.right, r.bottom};
            InvalidateRect(&rect, FALSE);
        }
    } else {
        Invalidate(FALSE);
    }
    // As the frame step left the controls, so the next tick compares like with like.
    FrameInputs drawn = CurrentFrameInputs({});
    drawn.readings = inputs.readings;
    drawn.satellites = std::move(inputs.satellites);
    m_drawnFrame = std::move(drawn);
}

void CDashboardDlg::OnExit()
{
    CDialog::OnOK();
}

void CDashboardDlg::OnView()
{
    ShowScreen(FALSE);
}

void CDashboardDlg::OnDetailView()
{
    ShowScreen(TRUE);
}

void CDashboardDlg::ShowScreen(BOOL bDetailView)
{
    m_drawnFrame.reset();
    CWaitCursor wait;
    m_bDetailView = bDetailView;
    // The button of the screen now shown is the one that cannot be pressed.
    m_btnDetail.EnableWindow(!bDetailView);
    m_btnView.EnableWindow(bDetailView);
    KillTimer(REFRESH_TIMER_ID);
    {
        // The tick must come back even when drawing fails, or the screen would stop.
        ScopeExit restart([&] { SetTimer(REFRESH_TIMER_ID, REFRESH_PERIOD_MS, nullptr); });
        m_nHomeShow = SW_HIDE;
        if (bDetailView)
            DrawDetailView();
        else
            DrawSatelliteView();
        m_chkMetric.EnableWindow(TRUE);
        m_chkMetric.SetFocus();
    }
    InvalidateRect(nullptr, FALSE);
}

void CDashboardDlg::OnHome()
{
    m_drawnFrame.reset();
    m_nHomeShow = SW_SHOWNORMAL;
    m_btnDetail.EnableWindow(TRUE);
    m_btnHome.EnableWindow(FALSE);
    m_btnView.EnableWindow(TRUE);
    CWaitCursor wait;
    DrawHomeView();
}

void CDashboardDlg::OnOK()
{
    if (!CurrentDashboardShell().HasPlatformType()) {
        CDialog::OnOK();
        return;
    }
    CWnd* focus = GetFocus();
    auto decides = [focus](const CMyButton& button) {
        return button.IsWindowEnabled() && button.m_hWnd && button.m_hWnd == focus;
    };
    if (decides(m_btnExit))
        CDialog::OnOK();
    else if (decides(m_btnDetail))
        OnDetailView();
    else if (decides(m_btnView))
        OnView();
    else if (decides(m_btnHome))
        OnHome();
    else
        CDialog::OnOK();
}

void CDashboardDlg::OnMetric()
{
    const int value = m_chkMetric.GetCheck() == BST_CHECKED ? 1 : 0;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(SettingsSection(*app), METRIC_VALUE_NAME, value);
}

void CDashboardDlg::OnPaint()
{
    CPaintDC dc(this);
    SetForegroundWindow();
    CurrentDashboardShell().SetFullScreen(this);
    ShowDoneButton();
    CurrentDashboardShell().HideMenuBar(this);

    RECT rect;
    GetWindowRect(&rect);
    m_bLargeScreen = IsLargeScreen(rect);

    // Only what the paint covers: the buffer outside it is already on the window.
    if (m_dcMem.IsCreated())
        for (const RECT& r : dc.UpdateRects())
            dc.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &m_dcMem, r.left, r.top, SRCCOPY);
}

void CDashboardDlg::OnDestroy()
{
    CDialog::WindowProc(WM_DESTROY, 0, 0);
    if (m_bGpsOpen && Succeeded(m_receiver.Close()))
        m_bGpsOpen = FALSE;
}

BOOL CDashboardDlg::OnEraseBkgnd(CDC*)
{
    // The buffer covers the whole window; erasing first would only make it flicker.
    return TRUE;
}

void CDashboardDlg::OnSize(UINT, int, int)
{
    CurrentDashboardShell().ResetDisplayOrientation();
    FitBufferToWindow();
}
