// The dialog's drawing operations: the frame every screen starts with, and the three screens
// drawn into the off-screen buffer from the dialog's state.
#include "ui/ButtonPictures.h"
#include "ui/CDashboardDlg.h"
#include "ui/DashboardShell.h"
#include "ui/DrawingHelpers.h"
#include "ui/ScreenLayouts.h"
#include "ui/ScreenRenderers.h"

namespace {

// The window covers the screen, so its top is taken as 0.
ScreenRect ScreenArea(const CWnd& window)
{
    RECT r{};
    window.GetWindowRect(&r);
    return {r.left, 0, r.right, r.bottom};
}

void LoadButtonPictures(CMyButton& button, int controlId, bool largeScreen)
{
    button.ShowPictures(BarButtonPictures(controlId, largeScreen));
}

void MoveControl(const CWnd& dialog, int controlId, const ScreenRect& to)
{
    if (CWnd* control = dialog.GetDlgItem(controlId))
        control->MoveWindow(to.left, to.top, to.Width(), to.Height(), TRUE);
}

} // namespace

void CDashboardDlg::DrawScreenFrame(BOOL bFill)
{
    CurrentDashboardShell().SetFullScreen(this);
    const ScreenRect window = ScreenArea(*this);
    const bool large = m_bLargeScreen != FALSE;

    LoadButtonPictures(m_btnExit, IDC_EXIT, large);
    LoadButtonPictures(m_btnHome, IDC_HOME, large);
    LoadButtonPictures(m_btnView, IDC_VIEW, large);
    LoadButtonPictures(m_btnDetail, IDC_DETAIL_VIEW, large);

    if (bFill) {
        FillScreenFrame(m_dcMem, window, large, m_crButtonBar, m_crBackground);
        // The buffer no longer holds the screen's base.
        m_screenBase.ForgetBuffer();
        Invalidate(FALSE);
    }
    // Over the base, the caller invalidates what the screen changed.

    if (m_nHomeShow == SW_HIDE) {
        if (CWnd* checkBox = GetDlgItem(IDC_METRIC)) {
            checkBox->EnableWindow(FALSE);
            checkBox->MoveWindow(-1, -1, 0, 0, TRUE);
        }
    }

    const FrameLayout frame = ComputeFrameLayout(window, large);
    MoveControl(*this, IDC_EXIT, frame.exitButton);
    MoveControl(*this, IDC_DETAIL_VIEW, frame.detailButton);
    MoveControl(*this, IDC_VIEW, frame.viewButton);
}

void CDashboardDlg::DrawDetailView()
{
    CurrentDashboardShell().SetFullScreen(this);
    // The screen's base holds the frame's fills.
    DrawScreenFrame(FALSE);
    // The check box's current state decides the units, also while it is hidden.
    const DisplayUnits units =
        m_chkMetric.SendMessage(BM_GETCHECK) == BST_CHECKED ? DisplayUnits::Metric : m_uncheckedUnits;
    DrawDetailScreen(m_dcMem, ScreenArea(*this), m_bLargeScreen != FALSE, m_readings, units, m_artwork,
                     m_screenBase);
}

void CDashboardDlg::DrawSatelliteView()
{
    CurrentDashboardShell().SetFullScreen(this);
    DrawScreenFrame(FALSE);
    DrawSatelliteScreen(m_dcMem, ScreenArea(*this), m_bLargeScreen != FALSE, m_readings, m_satellites, m_artwork,
                        m_screenBase);
}

void CDashboardDlg::DrawHomeView()
{
    CurrentDashboardShell().SetFullScreen(this);
    DrawScreenFrame();
    const ScreenRect window = ScreenArea(*this);
    const bool large = m_bLargeScreen != FALSE;
    const HomeLayout home = ComputeHomeLayout(window, large, {});
    if (CWnd* checkBox = GetDlgItem(IDC_METRIC)) {
        checkBox->EnableWindow(TRUE);
        MoveControl(*this, IDC_METRIC, home.checkBox);
    }
    RenderHomeView(m_dcMem, window, large, ResourceArtwork());
}
