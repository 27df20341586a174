// The few types and system calls that the platform-ABI hosts use, declared as the platform's own
// headers declare them (whose windows.h these hosts do not have here; mingw-w64's does not build
// for the *-pc-windows-msvc targets). Sentrik.h includes <windows.h> and finds this one.
#pragma once

#ifdef _WIN64
typedef __int64 LONG_PTR;
typedef unsigned __int64 UINT_PTR;
typedef unsigned __int64 ULONG_PTR;
#else
typedef long LONG_PTR;
typedef unsigned int UINT_PTR;
typedef unsigned long ULONG_PTR;
#endif
typedef LONG_PTR LRESULT;
typedef LONG_PTR LPARAM;
typedef UINT_PTR WPARAM;
typedef unsigned int UINT;
typedef unsigned long DWORD;
typedef struct HWND__* HWND;
typedef struct HHOOK__* HHOOK;

#define WINAPI __stdcall
#define CALLBACK __stdcall
#define WM_USER 0x0400

extern "C" {
__declspec(dllimport) void* WINAPI GetStdHandle(DWORD nStdHandle);
__declspec(dllimport) int WINAPI WriteFile(void* hFile, const void* pv, DWORD cb, DWORD* pcbWritten, void* pOverlapped);
__declspec(dllimport) void WINAPI ExitProcess(UINT uExitCode);
__declspec(dllimport) HWND WINAPI CreateWindowExW(DWORD dwExStyle, const wchar_t* pwszClass, const wchar_t* pwszName,
                                                  DWORD dwStyle, int x, int y, int cx, int cy, HWND hwndParent,
                                                  void* hmenu, void* hinst, void* pvParam);
__declspec(dllimport) int WINAPI DestroyWindow(HWND hwnd);
__declspec(dllimport) int WINAPI PeekMessageW(void* pmsg, HWND hwnd, UINT uMin, UINT uMax, UINT uRemove);
}
