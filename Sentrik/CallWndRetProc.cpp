#include "Sentrik.h"
#include "SharedState.h"

/*
 * Runs after every window message of every hooked thread on the desktop:
 * nothing here may block, allocate or take longer for one message than another. Only a message
 * that gives a notice asks whether the hook's owner still runs: Wine keeps the hook of a process
 * that was killed, and that hook must fall silent as it would on Windows.
 */
static bool IsNoticeDue(const CWPRETSTRUCT* pcwp)
{
    if (pcwp->message == WM_ACTIVATE)
        return LOWORD(pcwp->wParam) != WA_INACTIVE;
    if (pcwp->message == WM_WINDOWPOSCHANGED)
        return pcwp->hwnd && pcwp->hwnd == g_shared.hwndMostRecent;
    return false;
}

extern "C" LRESULT CALLBACK CallWndRetProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* pcwp = reinterpret_cast<const CWPRETSTRUCT*>(lParam); // NOLINT(performance-no-int-to-ptr): the hook passes its structure as an integer
    HWND hwndListener = g_shared.hwndListener;

    /* Posted to no window, the notice would land in the queue of whichever
     * program's thread is running the hook. */
    if (nCode == HC_ACTION && pcwp && hwndListener && IsNoticeDue(pcwp) && IsHookOwnerAlive())
        PostMessageW(hwndListener, SENTRIK_WM_NOTICE, reinterpret_cast<WPARAM>(pcwp->hwnd), 0);
    return CallNextHookEx(g_shared.hhook, nCode, wParam, lParam);
}
