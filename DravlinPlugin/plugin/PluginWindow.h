#pragma once
// The pane window: painted black, it carries the two buttons and routes their commands.
#include <windows.h>
#include "kit/ComBSTR.h"
#include "kit/Window.h"

class CDravlinPlugin;

const UINT IDC_PRINT = 2000;
const UINT IDC_REPLY = 2001;

class CPluginWindow : public CWindowImpl<CPluginWindow, CWindow, CWinTraits<0x56000000, 0>>
{
public:
    explicit CPluginWindow(CDravlinPlugin* pPlugin) : m_pPlugin(pPlugin) {}

    BEGIN_MSG_MAP(CPluginWindow)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        COMMAND_ID_HANDLER(IDC_PRINT, OnPrint)
        COMMAND_ID_HANDLER(IDC_REPLY, OnReply)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnReply(WORD, WORD, HWND, BOOL&);
    LRESULT OnPrint(WORD, WORD, HWND, BOOL&);
    CComBSTR GetInstallationDir();

    CDravlinPlugin* m_pPlugin;
};
