/*
 * Translates awareness names, sets the process's DPI awareness and tells which DPI to lay out at.
 * The system functions are looked up in user32 at run time, so a system without them gets a
 * fallback. Nothing here remembers the chosen mode: HostDpi relies on the caller to pass the same
 * one that was given to ApplyDpiAwareness.
 */
#include "DpiAwareness.h"

#include "Log.h"

#include "win32/Module.h"

namespace {

struct AwarenessName
{
    HostDpiAwareness awareness;
    const wchar_t* text;
};

// Default has no row, so it cannot be asked for by name. A text that matches no row leaves the
// caller's value as it was.
const AwarenessName kNames[] = {
    {HostDpiAwareness::Unaware, L"unaware"},
    {HostDpiAwareness::System, L"system"},
    {HostDpiAwareness::PerMonitorV2, L"per-monitor-v2"},
};

// The DPI_AWARENESS_CONTEXT values of the system's headers (Windows 10 1703 and later).
HANDLE ContextOf(HostDpiAwareness awareness)
{
    // The default branch serves PerMonitorV2; Default itself does not get here, as
    // ApplyDpiAwareness returns before.
    switch (awareness) {
    case HostDpiAwareness::Unaware:
        return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
    case HostDpiAwareness::System:
        return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-2));
    default:
        return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
    }
}

} // namespace

bool ParseDpiAwareness(const std::wstring& text, HostDpiAwareness& awareness)
{
    for (const AwarenessName& name : kNames) {
        if (text == name.text) {
            awareness = name.awareness;
            return true;
        }
    }
    return false;
}

const char* DpiAwarenessName(HostDpiAwareness awareness)
{
    switch (awareness) {
    case HostDpiAwareness::Unaware:
        return "unaware";
    case HostDpiAwareness::System:
        return "system";
    case HostDpiAwareness::PerMonitorV2:
        return "per-monitor-v2";
    default:
        return "default";
    }
}

bool ApplyDpiAwareness(HostDpiAwareness awareness)
{
    if (awareness == HostDpiAwareness::Default) return true;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    if (const auto pfnSetContext = ExportAs<SetContextFn>(user32, "SetProcessDpiAwarenessContext")) {
        if (pfnSetContext(ContextOf(awareness))) return true;
        // Per-monitor v1 where the system knows no v2 (Wine 8): the same DPIs, without the scaled
        // non-client area.
        if (awareness == HostDpiAwareness::PerMonitorV2 && GetLastError() == ERROR_INVALID_PARAMETER) {
            HostLog("the system has no per-monitor v2 DPI awareness: per-monitor (v1)");
            if (pfnSetContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) return true;
        }
        // A process's awareness is set once; the system (Wine 8 does) or a manifest may have set it.
        if (GetLastError() != ERROR_ACCESS_DENIED) return false;
        HostLog("the process's DPI awareness was set before it started; %s not applied", DpiAwarenessName(awareness));
        return true;
    }
    // Before Windows 10 1703 there is no per-monitor v2; system awareness has the old call.
    if (awareness == HostDpiAwareness::Unaware) return true;
    using SetAwareFn = BOOL(WINAPI*)();
    // Only System can still succeed here; PerMonitorV2 ends in false.
    const auto pfnSetAware = ExportAs<SetAwareFn>(user32, "SetProcessDPIAware");
    return awareness == HostDpiAwareness::System && pfnSetAware && pfnSetAware();
}

UINT HostDpi(HWND hwnd, HostDpiAwareness awareness)
{
    // The system scales an unaware window itself, so scaling the layout as well would enlarge it
    // twice.
    if (awareness != HostDpiAwareness::System && awareness != HostDpiAwareness::PerMonitorV2) return 96;
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto pfnGetDpiForWindow = ExportAs<GetDpiForWindowFn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    UINT dpi = pfnGetDpiForWindow ? pfnGetDpiForWindow(hwnd) : 0;
    if (dpi) return dpi;
    // The screen's DPI stands in where the function is missing or gives 0, as it does for an
    // invalid window.
    HDC screen = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    return dpi ? dpi : 96;
}
