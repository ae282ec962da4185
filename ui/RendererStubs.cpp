// Placeholder renderers: each screen is drawn as its frame only (bar, background and
// button layout), until the screen renderers replace this file.
#include "app/Shell.h"
#include "ui/ButtonPictures.h"
#include "ui/CDashboardDlg.h"

namespace {

// The four ids go to LoadBitmaps in the order normal, selected, focused, disabled; swapping two
// would show the wrong picture for a button's state.
void LoadPictures(CMyButton& button, int controlId, bool large)
{
    const ButtonPictureIds ids = BarButtonPictures(controlId, large);
    button.LoadBitmaps(static_cast<UINT>(ids.normal), static_cast<UINT>(ids.selected),
                       static_cast<UINT>(ids.focused), static_cast<UINT>(ids.disabled));
}

} // namespace

void CDashboardDlg::DrawScreenFrame()
{
    SetFullScreen(this);
    RECT window;
    GetWindowRect(&window);
    const int s = m_bLargeScreen ? 2 : 1;
    // Scale 1 gives a 48-pixel bar and scale 2 one of 96; the same length is the side of each bar
    // button.
    const int a = 48 * s;
    const int width = window.right - window.left;
    const int height = window.bottom;

    LoadPictures(m_btnExit, IDC_EXIT, m_bLargeScreen);
    LoadPictures(m_btnHome, IDC_HOME, m_bLargeScreen);
    LoadPictures(m_btnView, IDC_VIEW, m_bLargeScreen);
    LoadPictures(m_btnDetail, IDC_DETAIL_VIEW, m_bLargeScreen);

    // The bar colour fills the whole area first and the background then covers all but the last
    // `a` rows, so only the bottom strip keeps it.
    m_dcMem.FillSolidRect(RECT{0, 0, width, height}, m_crButtonBar);
    m_dcMem.FillSolidRect(RECT{0, 0, width, height - a}, m_crBackground);
    InvalidateRect(nullptr, FALSE);

    // While m_nHomeShow is SW_HIDE the check box is disabled and shrunk to no size, so it cannot
    // be used from another screen.
    if (m_nHomeShow == SW_HIDE) {
        if (CWnd* box = GetDlgItem(IDC_METRIC)) {
            box->EnableWindow(FALSE);
            box->MoveWindow(-1, -1, 0, 0, TRUE);
        }
    }
    // Buttons run leftwards from one free square at the right edge: with a right edge of 480 at
    // scale 1, exit starts at 384, detail at 336 and view at 288.
    if (CWnd* exitButton = GetDlgItem(IDC_EXIT))
        exitButton->MoveWindow(window.right - 2 * a, height - a, a, a, TRUE);
    if (CWnd* detail = GetDlgItem(IDC_DETAIL_VIEW))
        detail->MoveWindow(window.right - 3 * a, height - a, a, a, TRUE);
    if (CWnd* view = GetDlgItem(IDC_VIEW))
        view->MoveWindow(window.right - 4 * a, height - a, a, a, TRUE);
}

void CDashboardDlg::DrawSatelliteView()
{
    SetFullScreen(this);
    DrawScreenFrame();
}

void CDashboardDlg::DrawDetailView()
{
    SetFullScreen(this);
    DrawScreenFrame();
}

void CDashboardDlg::DrawHomeView()
{
    SetFullScreen(this);
    DrawScreenFrame();
}

void DrawTransparentBitmap(CDC*, int, int, CBitmap*, int, int)
{
}
