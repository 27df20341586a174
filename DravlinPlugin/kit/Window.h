#pragma once
// Window base, window traits and the window implementation that routes messages to a message map.
#include <windows.h>
#include "MessageMap.h"
#include "Module.h"
#include "WindowClass.h"

class CWindow
{
public:
    HWND m_hWnd = nullptr;

    CWindow() = default;
    explicit CWindow(HWND hWnd) : m_hWnd(hWnd) {}

    operator HWND() const { return m_hWnd; }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL DestroyWindow() { return ::DestroyWindow(m_hWnd); }
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    HDC BeginPaint(LPPAINTSTRUCT lpPaint) { return ::BeginPaint(m_hWnd, lpPaint); }
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
};

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits
{
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle ? dwStyle : t_dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle ? dwExStyle : t_dwExStyle; }
};

typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;

namespace kit {
// Handed through CreateWindowEx to the default class's first procedure, which binds the new
// handle to its object and installs the object's own procedure.
struct CreateWindowData
{
    void* pThis;
    using PfnBind = WNDPROC (*)(void* pThis, HWND hWnd);
    PfnBind pfnBind;
};
}

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public TBase
{
public:
    // Every window object keeps the module loaded: its window procedure is in this module.
    CWindowImpl() { g_Module.Lock(); }
    CWindowImpl(const CWindowImpl&) = delete;
    CWindowImpl& operator=(const CWindowImpl&) = delete;

    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;

    // A window that outlives its object falls back to default processing instead of calling into freed memory.
    virtual ~CWindowImpl()
    {
        if (this->m_hWnd && ::IsWindow(this->m_hWnd))
            ::SetWindowLongPtrA(this->m_hWnd, GWLP_USERDATA, 0);
        g_Module.Unlock();
    }

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    // Called once the window is gone and the outermost of its messages has returned, so an
    // object may free itself here even when the window was destroyed from one of its own handlers.
    virtual void OnFinalMessage(HWND) {}

    // True while a message of this window is being handled (nested sends included).
    bool InMessage() const { return m_cMessageDepth != 0; }

    HWND Create(HWND hWndParent, RECT& rcPos, LPCSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, UINT nID = 0)
    {
        LPCSTR pszClass = kit::RegisterDefaultWindowClass();
        if (!pszClass)
            return nullptr;
        dwStyle = TWinTraits::GetWndStyle(dwStyle);
        dwExStyle = TWinTraits::GetWndExStyle(dwExStyle);
        kit::CreateWindowData cwd = {static_cast<CWindowImpl*>(this), &Bind};
        HWND hWnd = ::CreateWindowExA(dwExStyle, pszClass, szWindowName, dwStyle, rcPos.left, rcPos.top,
                                      rcPos.right - rcPos.left, rcPos.bottom - rcPos.top, hWndParent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), g_Module.GetModuleInstance(), &cwd); // NOLINT(performance-no-int-to-ptr): a child window's id travels in the menu handle's place
        if (!hWnd)
            this->m_hWnd = nullptr;
        return hWnd;
    }

    static WNDPROC Bind(void* pvThis, HWND hWnd)
    {
        auto pThis = static_cast<CWindowImpl*>(pvThis);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
        return pThis->GetWindowProc();
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto pThis = reinterpret_cast<CWindowImpl*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA)); // NOLINT(performance-no-int-to-ptr): the window's user data holds the object's address
        if (!pThis)
            return ::DefWindowProcA(hWnd, uMsg, wParam, lParam);
        ++pThis->m_cMessageDepth;
        LRESULT lResult = 0;
        BOOL bHandled = FALSE;
        try {
            bHandled = pThis->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0);
        } catch (...) {
            // Nothing may unwind into the window manager.
            bHandled = TRUE;
            lResult = 0;
        }
        if (!bHandled)
            lResult = ::DefWindowProcA(hWnd, uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY) {
            ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
            pThis->m_hWnd = nullptr;
            pThis->m_bFinalMessagePending = true;
        }
        // A window destroyed under one of its own handlers gets its final notice only when that
        // handler has returned: until then the handler still runs on the object.
        if (--pThis->m_cMessageDepth == 0 && pThis->m_bFinalMessagePending) {
            pThis->m_bFinalMessagePending = false;
            try {
                pThis->OnFinalMessage(hWnd);
            } catch (...) {
            }
        }
        return lResult;
    }

private:
    UINT m_cMessageDepth = 0;
    bool m_bFinalMessagePending = false;
};
