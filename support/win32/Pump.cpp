#include "win32/Pump.h"

namespace {

// False when WM_QUIT was met (and posted again).
bool DispatchQueued()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

} // namespace

bool PumpUntil(DWORD dwTimeoutMs, const std::function<bool()>& fnDone)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        if (!DispatchQueued())
            return false;
        if (fnDone && fnDone())
            return true;
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwTimeoutMs)
            return false;
        const DWORD dwLeft = dwTimeoutMs - dwElapsed;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, dwLeft < 10 ? dwLeft : 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD dwMs)
{
    PumpUntil(dwMs, nullptr);
}
