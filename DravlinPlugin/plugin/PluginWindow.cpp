#include "plugin/PluginWindow.h"
#include "kit/ComPtr.h"
#include "kit/Module.h"
#include "launch/Launch.h"
#include "plugin/DravlinPlugin.h"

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

LRESULT CPluginWindow::OnDpiMayHaveChanged(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (m_pPlugin)
        m_pPlugin->FollowPaneDpi();
    bHandled = FALSE;
    return 0;
}

namespace {

// A command may show a modal message box, whose loop lets the player release the plug-in and
// ask whether the DLL may go; both stay until the handler has returned.
class CCommandScope
{
public:
    explicit CCommandScope(CDravlinPlugin* pPlugin) : m_spPlugin(pPlugin) {}

private:
    CModuleLock m_lock;
    CComPtr<IWMPPluginUI> m_spPlugin; // released before the module lock
};

} // namespace

LRESULT CPluginWindow::OnReplyCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled)
{
    // cppcheck-suppress unreadVariable ; the scope's constructor and destructor are its work
    CCommandScope scope(m_pPlugin);
    return OnReply(wNotifyCode, wID, hWndCtl, bHandled);
}

LRESULT CPluginWindow::OnPrintCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled)
{
    // cppcheck-suppress unreadVariable ; the scope's constructor and destructor are its work
    CCommandScope scope(m_pPlugin);
    return OnPrint(wNotifyCode, wID, hWndCtl, bHandled);
}

IWMPCore* CPluginWindow::PluginCore() const
{
    return m_pPlugin ? m_pPlugin->GetCore() : nullptr;
}

// Any notification code with the Reply id lands here; the command is always consumed.
LRESULT CPluginWindow::OnReply(WORD, WORD, HWND, BOOL&)
{
    LaunchReply(PluginCore(), m_hWnd);
    return 0;
}

// Reached only through a command with the Print id: the button is never shown.
LRESULT CPluginWindow::OnPrint(WORD, WORD, HWND, BOOL&)
{
    LaunchPrint(PluginCore(), m_hWnd);
    return 0;
}

void CPluginWindow::Retire()
{
    // The plug-in may be gone before the window's last message; its handlers then do nothing.
    m_pPlugin = nullptr;
    m_bRetired = true;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // The final message frees this object: during DestroyWindow, or once the outermost
        // handler of the window has returned.
        ::DestroyWindow(m_hWnd);
        return;
    }
    if (!InMessage())
        delete this;
}

void CPluginWindow::OnFinalMessage(HWND)
{
    if (m_bRetired)
        delete this;
}

void CPluginWindowRetire::operator()(CPluginWindow* pPluginWindow) const
{
    if (pPluginWindow)
        pPluginWindow->Retire();
}
