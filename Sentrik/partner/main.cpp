// SentrikPartner: the x64 library's hook for a 32-bit host on 64-bit Windows, which the 32-bit
// library starts from SetCBTHook. It lives as long as its host wants the hook and never longer:
//
//   SentrikPartner --listener 0xHWND --host PID [--follow 0xHWND]
//
// It sets the hook of Sentrik.dll from its own folder towards the listener, following the given
// window, and then ends on the library's request, when the host process ends or when the
// listener window is destroyed. Exit code: 0 after it served, also when another partner already
// serves the host; 1 when it could not set the hook; 2 for bad arguments.
#include "PartnerOptions.h"
#include "PartnerWindow.h"
#include "win32/Holder.h"

namespace {

// How often the partner looks whether the listener window still exists.
const DWORD kListenerCheckMs = 250;

// Handles the library's messages until it asks the partner to end, the host ends or the listener is gone.
void Serve(HANDLE hHost, PARTNERSTATE* pState)
{
    for (;;) {
        DWORD dwWait = MsgWaitForMultipleObjects(1, &hHost, FALSE, kListenerCheckMs, QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_FAILED)
            return;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            DispatchMessageW(&msg);
        }
        if (!IsWindow(pState->hwndListener))
            return;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    PARTNEROPTIONS options;
    if (!ParsePartnerOptions(argc, argv, &options))
        return 2;
    // Opened before anything else: the host waits for the partner's window, so it is still there.
    CHandle host(OpenProcess(SYNCHRONIZE, FALSE, options.dwHost));
    if (!host)
        return 1;
    if (IsHostServed(options.dwHost))
        return 0;

    PARTNERSTATE state;
    std::wstring wszLibrary;
    if (!LoadPartnerLibrary(&state, &wszLibrary))
        return 1;
    state.pfnSetMostRecentWindow(options.hwndMostRecent);
    state.hwndListener = options.hwndListener;
    state.fHooked = state.pfnSetCBTHook(options.hwndListener) != nullptr;
    if (!state.fHooked)
        return 1;
    COwnedWindow window(CreatePartnerWindow(options.dwHost, &state));
    if (window)
        Serve(host.Get(), &state);
    if (state.fHooked)
        state.pfnClearCBTHook();
    return window ? 0 : 1;
}
