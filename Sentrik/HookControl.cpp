#include "Partner.h"
#include "Sentrik.h"
#include "SharedState.h"

extern "C" HHOOK __cdecl SetCBTHook(HWND hwndListener)
{
    g_shared.hwndListener = hwndListener;
    /* A hook left installed would post every notice a second time and outlive ClearCBTHook. */
    if (g_shared.hhook)
        UnhookWindowsHookEx(g_shared.hhook);
    g_shared.hhook = SetWindowsHookExW(WH_CALLWNDPROCRET, CallWndRetProc, g_hinstSentrik, 0);
    if (g_shared.hhook)
        StartOrTellPartner(hwndListener, g_shared.hwndMostRecent);
    return g_shared.hhook;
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
