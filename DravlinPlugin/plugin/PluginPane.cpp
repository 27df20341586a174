#include <new>
#include "imagebutton/ImageButton.h"
#include "kit/Module.h"
#include "plugin/DravlinPlugin.h"
#include "plugin/PluginWindow.h"

namespace {

const DWORD c_dwReplyStyle = WS_CHILD | BS_OWNERDRAW;
const DWORD c_dwPrintStyle = WS_CHILD;

HBITMAP LoadPluginBitmap(HINSTANCE hInst, UINT nID)
{
    return static_cast<HBITMAP>(::LoadImageA(hInst, MAKEINTRESOURCEA(nID), IMAGE_BITMAP, 0, 0, 0));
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

    HINSTANCE hInst = g_Module.GetModuleInstance();
    m_hwndReply = ::CreateWindowExA(0, "BUTTON", "Reply", c_dwReplyStyle, 10, 10, 150, 108, hwndPane,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_REPLY)), hInst, nullptr); // NOLINT(performance-no-int-to-ptr): a child window's id travels in the menu handle's place
    SubclassImageButton(m_hwndReply);
    HBITMAP hbmNormal = LoadPluginBitmap(hInst, IDB_REPLY_NORMAL);
    HBITMAP hbmHot = LoadPluginBitmap(hInst, IDB_REPLY_HOT);
    // Taken over by the button only when it accepts them.
    if (!SetImageButtonBitmaps(m_hwndReply, hbmNormal, hbmNormal, hbmHot)) {
        if (hbmNormal)
            ::DeleteObject(hbmNormal);
        if (hbmHot)
            ::DeleteObject(hbmHot);
    }
    ::ShowWindow(m_hwndReply, SW_HIDE);

    m_hwndPrint = ::CreateWindowExA(0, "BUTTON", "Print", c_dwPrintStyle, 125, 10, 100, 30, hwndPane,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_PRINT)), hInst, nullptr); // NOLINT(performance-no-int-to-ptr): a child window's id travels in the menu handle's place
    ::ShowWindow(m_hwndPrint, SW_HIDE);

    if (m_spCore)
        RefreshReplyVisibility();
    return S_OK;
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
