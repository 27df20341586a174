#include "Partner.h"
#include "Sentrik.h"
#include "SharedState.h"
#include "win32/ProcessTimes.h"

namespace {

typedef BOOL(WINAPI* PFNCHANGEWINDOWMESSAGEFILTEREX)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);

/* An elevated host's listener refuses posts from normal processes unless told otherwise: only
 * the notice is let through, where the system has the call at all. */
void LetNoticesThrough(HWND hwndListener)
{
    if (!hwndListener)
        return;
    HMODULE hmodUser = GetModuleHandleW(L"user32.dll");
    PFNCHANGEWINDOWMESSAGEFILTEREX pfnFilter = reinterpret_cast<PFNCHANGEWINDOWMESSAGEFILTEREX>(
        reinterpret_cast<void (*)()>(GetProcAddress(hmodUser, "ChangeWindowMessageFilterEx")));
    if (pfnFilter)
        pfnFilter(hwndListener, SENTRIK_WM_NOTICE, MSGFLT_ALLOW, nullptr);
}

} // namespace

extern "C" HHOOK __cdecl SetCBTHook(HWND hwndListener)
{
    LetNoticesThrough(hwndListener);
    /* A hook left installed would post every notice a second time and outlive ClearCBTHook. */
    if (g_shared.hhook)
        UnhookWindowsHookEx(g_shared.hhook);
    HHOOK hhook = SetWindowsHookExW(WH_CALLWNDPROCRET, CallWndRetProc, g_hinstSentrik, 0);
    /* A running partner takes the new listener before the shared section shows it, so that a
     * partner never sees its own host's listener as one it was not told of; one that does not take
     * it is ended, and a new one started below. */
    if (hhook)
        TellPartnerListener(hwndListener);
    g_shared.dwHookOwner = GetCurrentProcessId();
    g_shared.ullHookOwnerCreated = ProcessCreationTime(GetCurrentProcess());
    g_shared.hwndListener = hwndListener;
    g_shared.hhook = hhook;
    if (hhook)
        StartPartnerUnlessRunning(hwndListener, g_shared.hwndMostRecent);
    return hhook;
}

extern "C" int __cdecl ClearCBTHook(void)
{
    HHOOK hhook = g_shared.hhook;
    g_shared.hwndListener = nullptr;
    EndPartner();
    if (!hhook)
        return 1;
    if (!UnhookWindowsHookEx(hhook))
        return 0;
    /* Kept, the handle could later name another program's hook, which a second call would remove. */
    g_shared.hhook = nullptr;
    return 1;
}

extern "C" int __cdecl SetMostRecentWindow(HWND hwnd)
{
    g_shared.hwndMostRecent = hwnd;
    TellPartnerMostRecent(hwnd);
    return 1;
}
