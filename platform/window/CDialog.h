#pragma once
// The framework's dialog class over the window model: a dialog created from a template
// (caption, controls by id), its message handling defaults, data exchange (binding
// control objects to the template's controls), the modal run and its end.
#include "platform/window/CButton.h"
#include "platform/window/CWnd.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct HostEvent;
class CDialog;

// One control of a dialog template. Positions are in dialog units.
struct DialogControlTemplate {
    int id = 0;
    DWORD style = 0; // WS_TABSTOP and the button kind (BS_OWNERDRAW, BS_AUTOCHECKBOX)
    std::wstring text;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct DialogTemplate {
    std::wstring caption;
    int cx = 0; // dialog units
    int cy = 0;
    std::vector<DialogControlTemplate> controls; // in tab order
};

// The data-exchange context of DoDataExchange.
class CDataExchange {
public:
    CDataExchange(CDialog* dlg, BOOL bSaveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(bSaveAndValidate) {}
    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Binds `control` to the template's control nID (the framework's DDX_Control).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(DialogTemplate dialogTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog modally on the window host (WindowHost.h) until it ends; returns
    // the EndDialog result, or -1 when the dialog cannot be created (no host, or
    // already created).
    virtual intptr_t DoModal();

    // Creates the dialog window without running a loop (as a modeless dialog): the
    // window at the emulated screen's origin, its controls, WM_INITDIALOG. Tests drive
    // it with HandleHostEvent and PumpMessages. FALSE when it already exists.
    BOOL Create();

    // Ends the dialog: the modal run returns nResult once the current message is done.
    void EndDialog(int nResult);
    bool HasEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }

    // Destroys the window (WM_DESTROY, then the window and its controls are gone).
    BOOL DestroyWindow();

    // Dispatches everything pending, as one turn of the modal loop does: queued messages,
    // due timers (on the model's clock), then the paint of an invalidated window. Stops
    // early when the dialog ends.
    void PumpMessages();
    // Translates one input event of the host into the dialog's messages and dispatches
    // them (a click is sent as it happens, like the platform's button does).
    void HandleHostEvent(const HostEvent& event);

    // Framework handlers
    virtual BOOL OnInitDialog(); // data exchange; TRUE: focus to the first tab stop
    virtual void OnOK();         // EndDialog(IDOK)
    virtual void OnCancel();     // EndDialog(IDCANCEL)
    virtual void DoDataExchange(CDataExchange* pDX);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The dialog's handling of what no derived class took: WM_INITDIALOG, IDOK,
    // IDCANCEL, WM_CLOSE (cancel), WM_DESTROY (hides the Done button), WM_PAINT
    // (nothing), WM_ERASEBKGND (erased: TRUE).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The framework's Done button request: on the Pocket PC shell, SHDoneButton on the
    // dialog with SHDB_SHOW; on other shells nothing.
    void ShowDoneButton();

    // The window surface the dialog was last painted into (the emulated screen as the
    // host shows it); empty before the first paint.
    const CBitmap& Surface() const;
    CBitmap* SurfaceBitmap();
    CDC* SurfaceDC();

    // The control of the template with this id, nullptr when there is none.
    CWnd* FindControl(int nID) const;
    const std::vector<CWnd*>& Controls() const { return m_controls; }
    HICON GetIcon(BOOL bBigIcon) const { return bBigIcon ? m_hIconBig : m_hIconSmall; }

    // Number of completed paints (tests).
    int PaintCount() const { return m_nPaints; }
    // The rectangles the last paint covered; empty when it covered the whole window (tests).
    const std::vector<RECT>& LastPaintRects() const { return m_lastPaintRects; }

    const DialogTemplate& Template() const { return m_template; }

private:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);
    friend class WindowManager;
    friend class CPaintDC;

    void CreateControls();
    void EnsureSurface();
    void PaintNow();
    void DrawControls(CDC& dc, const std::vector<RECT>* region);
    void DrawCheckBox(CDC& dc, CButton& box);
    CWnd* ControlAt(int x, int y) const;
    void MoveFocus();
    void PressAt(int x, int y);
    void ReleaseAt(int x, int y);
    int DialogUnitsToPixelsX(int units) const;
    int DialogUnitsToPixelsY(int units) const;

    DialogTemplate m_template;
    CWnd* m_pParentWnd;
    std::vector<CWnd*> m_controls;                  // template order
    std::vector<std::unique_ptr<CWnd>> m_ownedControls; // controls no member is bound to
    CWnd* m_pPressed = nullptr;
    bool m_bEnded = false;
    int m_nResult = 0;
    bool m_bDoneButtonShown = false;
    int m_nPaints = 0;
    HICON m_hIconBig = 0;
    HICON m_hIconSmall = 0;
    struct SurfaceState;
    std::unique_ptr<SurfaceState> m_surface;
    // The paint under way: whole, or the update region's rectangles.
    struct Painting {
        bool active = false;
        bool whole = false;
        bool erase = false;
        std::vector<RECT> rects;
    };
    Painting m_painting;
    std::vector<RECT> m_lastPaintRects;
};
