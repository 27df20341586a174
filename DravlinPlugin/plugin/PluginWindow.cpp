#include "plugin/PluginWindow.h"

LRESULT CPluginWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    BeginPaint(&ps);
    RECT rc;
    GetClientRect(&rc);
    HBRUSH hbrBlack = ::CreateSolidBrush(RGB(0, 0, 0));
    if (hbrBlack) {
        ::FillRect(ps.hdc, &rc, hbrBlack);
        ::DeleteObject(hbrBlack);
    }
    EndPaint(&ps);
    return 0;
}

LRESULT CPluginWindow::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    return 1;
}
