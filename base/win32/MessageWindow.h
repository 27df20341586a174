#pragma once
// A message-only window of a class of its own.
#include <windows.h>

// Registers the class and creates the window, with pvParam as its creation parameter; null when
// either fails.
inline HWND CreateMessageWindow(const wchar_t* pszClass, WNDPROC pfnProc, const wchar_t* pszTitle, void* pvParam)
{
    HINSTANCE hinst = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = pfnProc;
    wc.hInstance = hinst;
    wc.lpszClassName = pszClass;
    if (!RegisterClassW(&wc))
        return nullptr;
    return CreateWindowExW(0, pszClass, pszTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, hinst, pvParam);
}
