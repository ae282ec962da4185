#pragma once
// The framework's paint context: a context on the window surface of the window being
// painted (client coordinates), for the length of a WM_PAINT handler.
#include "platform/gdi/CDC.h"
#include "platform/window/CWnd.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
};
