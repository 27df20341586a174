#include "Steps.h"

#include <cstdlib>

namespace {

const DWORD kActivationTimeoutMs = 3000;
const DWORD kSettleMs = 150;

STEPRESULT Fail(const std::string& szWhy)
{
    STEPRESULT result;
    result.szDetail = szWhy;
    return result;
}

STEPRESULT Succeed(const std::string& szDetail)
{
    STEPRESULT result;
    result.fOk = true;
    result.szDetail = szDetail;
    return result;
}

bool SendInputs(INPUT* pInputs, UINT cInputs)
{
    return SendInput(cInputs, pInputs, sizeof(INPUT)) == cInputs;
}

STEPRESULT AwaitActivation(CDriverWindows& windows, int i)
{
    HWND hwnd = windows.Window(i);
    bool fActive = PumpUntil(kActivationTimeoutMs, [&] {
        return windows.LastActivation(i) != WA_INACTIVE && GetForegroundWindow() == hwnd;
    });
    PumpFor(kSettleMs);
    if (!fActive)
        return Fail("not activated");
    return Succeed("wa=" + std::to_string(windows.LastActivation(i)) + " at=" + std::to_string(windows.LastActivationTime(i)));
}

STEPRESULT Click(CDriverWindows& windows, int i)
{
    HWND hwnd = windows.Window(i);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    if (WindowFromPoint(pt) != hwnd)
        return Fail("another window covers the click point");
    if (!SetCursorPos(pt.x, pt.y))
        return Fail("SetCursorPos failed");

    windows.ForgetActivation(i);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (!SendInputs(inputs, 2))
        return Fail("SendInput failed");
    return AwaitActivation(windows, i);
}

// The digit key is handled by whichever driver window has the focus, which then activates window I.
STEPRESULT Key(CDriverWindows& windows, int i)
{
    if (i > 9)
        return Fail("only windows 0 to 9 have a key");
    windows.ForgetActivation(i);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = static_cast<WORD>('0' + i);
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    if (!SendInputs(inputs, 2))
        return Fail("SendInput failed");
    return AwaitActivation(windows, i);
}

STEPRESULT Reposition(CDriverWindows& windows, int i, bool fSize)
{
    HWND hwnd = windows.Window(i);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    // Alternate directions so that repeated steps stay on the screen.
    const int nDelta = (rc.top % 40 == 0) ? 20 : -20;
    BOOL fDone = fSize ? SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left + nDelta, rc.bottom - rc.top,
                                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
                       : SetWindowPos(hwnd, nullptr, rc.left, rc.top + nDelta, 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!fDone)
        return Fail("SetWindowPos failed");
    PumpFor(kSettleMs);
    GetWindowRect(hwnd, &rc);
    return Succeed("rect=" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," + std::to_string(rc.bottom));
}

} // namespace

STEPRESULT RunStep(CDriverWindows& windows, const std::string& szStep)
{
    size_t ichColon = szStep.find(':');
    if (ichColon == std::string::npos)
        return Fail("expected ACTION:INDEX");
    const std::string szAction = szStep.substr(0, ichColon);
    const std::string szIndex = szStep.substr(ichColon + 1);
    char* pszEnd = nullptr;
    long i = std::strtol(szIndex.c_str(), &pszEnd, 10);
    if (szAction == "wait") {
        if (szIndex.empty() || *pszEnd || i < 0 || i > 60000)
            return Fail("no time " + szIndex);
        PumpFor(static_cast<DWORD>(i));
        return Succeed("waited");
    }
    if (szIndex.empty() || *pszEnd || i < 0 || i >= windows.Count())
        return Fail("no window " + szIndex);

    if (szAction == "click")
        return Click(windows, static_cast<int>(i));
    if (szAction == "key")
        return Key(windows, static_cast<int>(i));
    if (szAction == "move")
        return Reposition(windows, static_cast<int>(i), false);
    if (szAction == "size")
        return Reposition(windows, static_cast<int>(i), true);
    return Fail("unknown action " + szAction);
}
