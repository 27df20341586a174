#pragma once
// The pane window: painted black, it carries the two buttons and routes their commands.
#include <windows.h>
#include <wmp.h>
#include "kit/Window.h"

class CDravlinPlugin;

#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

const UINT IDC_PRINT = 2000;
const UINT IDC_REPLY = 2001;

class CPluginWindow : public CWindowImpl<CPluginWindow, CWindow, CControlWinTraits>
{
public:
    explicit CPluginWindow(CDravlinPlugin* pPlugin) : m_pPlugin(pPlugin) {}

    BEGIN_MSG_MAP(CPluginWindow)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SIZE, OnDpiMayHaveChanged)
        MESSAGE_HANDLER(WM_DPICHANGED_AFTERPARENT, OnDpiMayHaveChanged)
        COMMAND_ID_HANDLER(IDC_PRINT, OnPrintCommand) // NOLINT(performance-no-int-to-ptr): the message map passes the control window as lParam
        COMMAND_ID_HANDLER(IDC_REPLY, OnReplyCommand) // NOLINT(performance-no-int-to-ptr): the message map passes the control window as lParam
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    // A per-monitor host that moved the pane to a screen of another DPI tells its children so; a
    // host that does not is seen on the pane's next resize.
    LRESULT OnDpiMayHaveChanged(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnReplyCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnPrintCommand(WORD wNotifyCode, WORD wID, HWND hWndCtl, BOOL& bHandled);
    LRESULT OnReply(WORD, WORD, HWND, BOOL&);
    LRESULT OnPrint(WORD, WORD, HWND, BOOL&);

    // The plug-in lets go: the window is destroyed and the object freed after its last message.
    void Retire();
    void OnFinalMessage(HWND) override;

private:
    // The core of the plug-in, or null once the plug-in has let go of this pane.
    IWMPCore* PluginCore() const;

    CDravlinPlugin* m_pPlugin;
    bool m_bRetired = false;
};
