#pragma once

#include <windows.h>
#include <uxtheme.h>

typedef HTHEME(WINAPI* OpenThemeDataProc)(HWND hwnd, LPCWSTR classList);
typedef HRESULT(WINAPI* DrawThemeBackgroundProc)(HTHEME theme, HDC hdc, int partId, int stateId,
                                                 const RECT* rect, const RECT* clipRect);
typedef HRESULT(WINAPI* CloseThemeDataProc)(HTHEME theme);
typedef HRESULT(WINAPI* DrawThemeTextProc)(HTHEME theme, HDC hdc, int partId, int stateId,
                                           LPCWSTR text, int length, DWORD textFlags,
                                           DWORD textFlags2, const RECT* rect);
typedef HRESULT(WINAPI* GetThemeTextExtentProc)(HTHEME theme, HDC hdc, int partId, int stateId,
                                                LPCWSTR text, int length, DWORD textFlags,
                                                const RECT* boundingRect, RECT* extentRect);

struct ThemeLibrary
{
    HMODULE module;
    OpenThemeDataProc OpenThemeData;
    DrawThemeBackgroundProc DrawThemeBackground;
    CloseThemeDataProc CloseThemeData;
    DrawThemeTextProc DrawThemeText;
    GetThemeTextExtentProc GetThemeTextExtent;
};

extern ThemeLibrary themeLibrary;

BOOL LoadThemeLibrary();
void UnloadThemeLibrary();
BOOL IsThemeLibraryLoaded();
