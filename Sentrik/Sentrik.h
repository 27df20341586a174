/*
 * Sentrik: a global hook on returning window messages that tells one listener
 * window about window activations and about moves of one chosen window.
 *
 * A host loads Sentrik.dll, resolves the exports below with GetProcAddress and
 * handles SENTRIK_WM_NOTICE on its listener window: wParam is the window that
 * was activated, or the chosen window after it was moved, sized or re-stacked;
 * lParam is 0.
 */
#pragma once

#include <windows.h>

#define SENTRIK_WM_NOTICE (WM_USER + 2)

#ifdef __cplusplus
extern "C" {
#endif

HHOOK __cdecl SetCBTHook(HWND hwndListener);
int __cdecl ClearCBTHook(void);
int __cdecl SetMostRecentWindow(HWND hwnd);

typedef HHOOK(__cdecl* PFNSETCBTHOOK)(HWND hwndListener);
typedef int(__cdecl* PFNCLEARCBTHOOK)(void);
typedef int(__cdecl* PFNSETMOSTRECENTWINDOW)(HWND hwnd);

#ifdef __cplusplus
}
#endif

/* Export names as hosts look them up; the hook procedure carries the platform compiler's
 * decoration of LRESULT CALLBACK CallWndRetProc(int, WPARAM, LPARAM), which differs by bitness. */
#define SENTRIK_EXPORT_SETCBTHOOK "SetCBTHook"
#define SENTRIK_EXPORT_CLEARCBTHOOK "ClearCBTHook"
#define SENTRIK_EXPORT_SETMOSTRECENTWINDOW "SetMostRecentWindow"
#ifdef _WIN64
#define SENTRIK_EXPORT_CALLWNDRETPROC "?CallWndRetProc@@YA_JH_K_J@Z"
#else
#define SENTRIK_EXPORT_CALLWNDRETPROC "?CallWndRetProc@@YGJHIJ@Z"
#endif
