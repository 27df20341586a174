/*
 * Sentrik.h: the interface of Sentrik.dll for host applications, in C and C++, for mingw-w64 and
 * for the platform compiler (and clang for *-pc-windows-msvc).
 *
 * A host gives SetCBTHook a listener window of its own. From then on that window receives the
 * posted message SENTRIK_WM_NOTICE whenever any window is activated, and whenever the window named
 * by SetMostRecentWindow is moved, sized or re-stacked. ClearCBTHook removes the hook and forgets
 * the listener.
 *
 * One listener: the library keeps a single listener for every process that loads it. A second
 * host's SetCBTHook replaces the first host's listener, and any host's ClearCBTHook clears it.
 *
 * 64-bit Windows: a hook reaches only processes of its own bitness. A 64-bit host uses the 64-bit
 * Sentrik.dll. A 32-bit host keeps the 32-bit one; when x64\SentrikPartner.exe (with the 64-bit
 * Sentrik.dll beside it) lies beside the 32-bit DLL, SetCBTHook starts that partner, and notices
 * about 64-bit windows arrive as the same message.
 *
 * Link against Sentrik.lib (platform compiler) or libSentrik.dll.a (mingw-w64), or load the DLL
 * with LoadLibrary and look the functions up by the SENTRIK_EXPORT_* names into the PFN* types.
 */
#ifndef SENTRIK_H
#define SENTRIK_H

#include <windows.h>

/* A host imports the functions; the library, which defines them, declares them plain. */
#ifndef SENTRIK_API
#define SENTRIK_API __declspec(dllimport)
#endif

/* The notice, posted to the listener: wParam is the window (HWND) that was activated, or the
 * chosen window after it was moved, sized or re-stacked; lParam is 0. */
#define SENTRIK_WM_NOTICE (WM_USER + 2) /* 0x402 */

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the hook (replacing one set before) and makes hwndListener the listener. Answers the
 * hook's handle, or NULL when it could not be set. */
SENTRIK_API HHOOK __cdecl SetCBTHook(HWND hwndListener);
/* Removes the hook and forgets the listener. Answers 1, or 0 when the hook could not be removed. */
SENTRIK_API int __cdecl ClearCBTHook(void);
/* The window whose moves, sizes and re-stackings are told too (NULL: none). Answers 1. */
SENTRIK_API int __cdecl SetMostRecentWindow(HWND hwnd);

typedef HHOOK(__cdecl* PFNSETCBTHOOK)(HWND hwndListener);
typedef int(__cdecl* PFNCLEARCBTHOOK)(void);
typedef int(__cdecl* PFNSETMOSTRECENTWINDOW)(HWND hwnd);

#ifdef __cplusplus
}
#endif

#define SENTRIK_EXPORT_SETCBTHOOK "SetCBTHook"
#define SENTRIK_EXPORT_CLEARCBTHOOK "ClearCBTHook"
#define SENTRIK_EXPORT_SETMOSTRECENTWINDOW "SetMostRecentWindow"

/* The hook procedure and the sample exports carry the platform compiler's C++ names, which
 * differ by bitness. A host built with that compiler links against them as declared below; any
 * host can look them up by these names. */
#ifdef _WIN64
#define SENTRIK_EXPORT_CALLWNDRETPROC "?CallWndRetProc@@YA_JH_K_J@Z"
#define SENTRIK_EXPORT_CSENTRIK_CONSTRUCTOR "??0CSentrik@@QEAA@XZ"
#define SENTRIK_EXPORT_CSENTRIK_ASSIGNMENT "??4CSentrik@@QEAAAEAV0@AEBV0@@Z"
#else
#define SENTRIK_EXPORT_CALLWNDRETPROC "?CallWndRetProc@@YGJHIJ@Z"
#define SENTRIK_EXPORT_CSENTRIK_CONSTRUCTOR "??0CSentrik@@QAE@XZ"
#define SENTRIK_EXPORT_CSENTRIK_ASSIGNMENT "??4CSentrik@@QAEAAV0@ABV0@@Z"
#endif
#define SENTRIK_EXPORT_FNSENTRIK "?fnSentrik@@YAHXZ"
#define SENTRIK_EXPORT_NSENTRIK "?nSentrik@@3HA" /* data: the address of an int */

#if defined(__cplusplus) && defined(_MSC_VER)
/* Each declaration names its calling convention, so that a host built with another default
 * (/Gz, /Gr, /Gv) still asks for the names the library exports. x64 has one convention. */
#ifdef _WIN64
#define SENTRIK_MEMBERCALL
#else
#define SENTRIK_MEMBERCALL __thiscall
#endif

/* The hook procedure the library sets; a host has no need to call it. */
SENTRIK_API LRESULT CALLBACK CallWndRetProc(int nCode, WPARAM wParam, LPARAM lParam);

/* The samples: fnSentrik() answers 42, nSentrik is 0, CSentrik holds nothing. */
SENTRIK_API int __cdecl fnSentrik(void);
extern SENTRIK_API int nSentrik;
class SENTRIK_API CSentrik
{
public:
    SENTRIK_MEMBERCALL CSentrik();
    CSentrik& SENTRIK_MEMBERCALL operator=(const CSentrik& other);
};
#endif

#endif /* SENTRIK_H */
