#include <new>
#include "imagebutton/ImageButton.h"
#include "kit/Module.h"
#include "plugin/DravlinPlugin.h"
#include "plugin/PaneDpi.h"
#include "plugin/PluginWindow.h"

namespace {

const DWORD c_dwReplyStyle = WS_CHILD | BS_OWNERDRAW;
const DWORD c_dwPrintStyle = WS_CHILD;

HWND CreateButton(HWND hwndPane, const char* pszText, DWORD dwStyle, const CButtonPlace& place, UINT nID)
{
    return ::CreateWindowExA(0, "BUTTON", pszText, dwStyle, place.x, place.y, place.cx, place.cy, hwndPane,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), // NOLINT(performance-no-int-to-ptr): a child window's id travels in the menu handle's place
                             g_Module.GetModuleInstance(), nullptr);
}

void MoveButton(HWND hwnd, const CButtonPlace& place)
{
    ::SetWindowPos(hwnd, nullptr, place.x, place.y, place.cx, place.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

HRESULT STDMETHODCALLTYPE CDravlinPlugin::Create(HWND hwndParent, HWND* phwndWindow)
{
    if (!phwndWindow)
        return E_UNEXPECTED;

    // One pane per object: an earlier one goes before the new one is made.
    ReleasePane();
    m_pPluginWindow.reset(new (std::nothrow) CPluginWindow(this));
    if (!m_pPluginWindow)
        return E_OUTOFMEMORY;

    RECT rcPos = {0, 0, 100, 100};
    HWND hwndPane = m_pPluginWindow->Create(hwndParent, rcPos, "Vistrel Plugin");
    if (!hwndPane) {
        m_pPluginWindow.reset();
        return E_FAIL;
    }
    *phwndWindow = hwndPane;

    m_uPaneDpi = WindowDpi(hwndPane);
    m_hwndReply = CreateButton(hwndPane, "Reply", c_dwReplyStyle, ReplyPlace(m_uPaneDpi), IDC_REPLY);
    SubclassImageButton(m_hwndReply);
    GiveReplyFaces();
    ::ShowWindow(m_hwndReply, SW_HIDE);

    m_hwndPrint = CreateButton(hwndPane, "Print", c_dwPrintStyle, PrintPlace(m_uPaneDpi), IDC_PRINT);
    ::ShowWindow(m_hwndPrint, SW_HIDE);

    if (m_spCore)
        RefreshReplyVisibility();
    return S_OK;
}

// The same bitmap is the normal and the disabled face: giving new faces frees both old ones, as no
// slot holds them any longer.
void CDravlinPlugin::GiveReplyFaces()
{
    const CReplyFaces faces = LoadReplyFaces(g_Module.GetModuleInstance(), m_uPaneDpi);
    // Taken over by the button only when it accepts them.
    if (!SetImageButtonBitmaps(m_hwndReply, faces.hbmNormal, faces.hbmNormal, faces.hbmHot)) {
        if (faces.hbmNormal)
            ::DeleteObject(faces.hbmNormal);
        if (faces.hbmHot)
            ::DeleteObject(faces.hbmHot);
    }
}

void CDravlinPlugin::FollowPaneDpi()
{
    if (!m_pPluginWindow || !m_hwndReply)
        return;
    const UINT dpi = WindowDpi(m_pPluginWindow->m_hWnd);
    if (dpi == m_uPaneDpi)
        return;
    m_uPaneDpi = dpi;
    MoveButton(m_hwndReply, ReplyPlace(dpi));
    MoveButton(m_hwndPrint, PrintPlace(dpi));
    GiveReplyFaces();
}

HRESULT STDMETHODCALLTYPE CDravlinPlugin::Destroy()
{
    if (!m_pPluginWindow)
        return E_UNEXPECTED;
    ReleasePane();
    return S_OK;
}

void CDravlinPlugin::ReleasePane()
{
    m_pPluginWindow.reset();
    // The buttons died with the pane; a stale handle could by now name someone else's window.
    m_hwndReply = nullptr;
    m_hwndPrint = nullptr;
}
