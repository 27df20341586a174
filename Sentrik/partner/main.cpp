// SentrikPartner: the x64 library's hook for a 32-bit host on 64-bit Windows, which the 32-bit
// library starts from SetCBTHook. It lives as long as its host wants the hook and never longer:
//
//   SentrikPartner --listener 0xHWND --host PID [--follow 0xHWND] --shared 0xADDRESS
//
// It takes commands only from the host that started it, through the pipe that is its standard
// input (see PartnerProtocol.h). It sets the hook of Sentrik.dll from its own folder towards the
// listener, following the given window, and ends on the host's request, when the host ends or
// closes the pipe, when the listener window is destroyed, and when another host replaced or
// cleared the listener in the host library's shared section, or another hook took the place of
// its own in the x64 library's: a partner serves one listener or none at all.
// Exit code: 0 after it served; 1 when it could not set the hook; 2 for bad arguments; 3 when it
// was not started by its host with the command pipe.
#include "PartnerCommands.h"
#include "PartnerLibrary.h"
#include "PartnerOptions.h"
#include "PartnerOrigin.h"
#include "win32/Holder.h"

#include <algorithm>
#include <vector>

namespace {

// How often the partner looks whether its listener is still the one that is served.
const DWORD kWatchMs = 50;

struct PARTNERSTATE
{
    PARTNERLIBRARY library;
    HWND hwndListener = nullptr;
    // Listeners the host named before the current one, which its shared section may still show
    // until it has stored the current one.
    std::vector<HWND> superseded;
    HHOOK hhook = nullptr;
};

// Removes the partner's own hook; the x64 library's ClearCBTHook only while the library still
// holds that hook, so that another partner's hook and listener stay as they are.
void Unhook(PARTNERSTATE* pState)
{
    if (!pState->hhook)
        return;
    if (pState->library.pShared->hhook == pState->hhook)
        pState->library.pfnClearCBTHook();
    else
        UnhookWindowsHookEx(pState->hhook);
    pState->hhook = nullptr;
}

bool Listen(PARTNERSTATE* pState, HWND hwndListener)
{
    if (pState->hhook && pState->library.pShared->hhook != pState->hhook)
        UnhookWindowsHookEx(pState->hhook);
    if (pState->hwndListener && pState->hwndListener != hwndListener)
        pState->superseded.push_back(pState->hwndListener);
    pState->hwndListener = hwndListener;
    pState->hhook = pState->library.pfnSetCBTHook(hwndListener);
    return pState->hhook != nullptr;
}

// False once the partner is to end.
bool Obey(PARTNERSTATE* pState, const SENTRIKPARTNERCOMMAND& command)
{
    switch (command.dwCommand) {
    case SENTRIK_PARTNER_LISTEN:
        return Listen(pState, HandleFrom32Bits(command.dwValue));
    case SENTRIK_PARTNER_FOLLOW:
        pState->library.pfnSetMostRecentWindow(HandleFrom32Bits(command.dwValue));
        return true;
    case SENTRIK_PARTNER_END:
        return false;
    }
    return true;
}

bool ReadHostListener(HANDLE hHost, DWORD dwShared, HWND* phwnd)
{
    DWORD dwListener = 0;
    SIZE_T cbRead = 0;
    const void* pvAddress = reinterpret_cast<const void*>(static_cast<ULONG_PTR>(dwShared)); // NOLINT(performance-no-int-to-ptr): the host gives its shared section's address as a number
    if (!ReadProcessMemory(hHost, pvAddress, &dwListener, sizeof(dwListener), &cbRead) || cbRead != sizeof(dwListener))
        return false;
    *phwnd = HandleFrom32Bits(dwListener);
    return true;
}

// Whether the listener that the host's shared section shows is one the host named: the current
// one, or, until the section shows the current one, one it replaced since.
bool IsHostsOwn(PARTNERSTATE* pState, HWND hwndHostListener)
{
    if (hwndHostListener == pState->hwndListener) {
        pState->superseded.clear();
        return true;
    }
    return hwndHostListener && std::find(pState->superseded.begin(), pState->superseded.end(), hwndHostListener) != pState->superseded.end();
}

void Serve(HANDLE hHost, DWORD dwShared, CCommandReader* pReader, PARTNERSTATE* pState)
{
    HANDLE handles[2] = {hHost, pReader->Event()};
    std::vector<SENTRIKPARTNERCOMMAND> commands;
    for (;;) {
        DWORD dwWait = MsgWaitForMultipleObjects(2, handles, FALSE, kWatchMs, QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_FAILED)
            return;
        // Read before the commands: the host sends a new listener before its shared section shows
        // it, so a listener seen here that the commands do not name was set by another host.
        HWND hwndHostListener = nullptr;
        if (!ReadHostListener(hHost, dwShared, &hwndHostListener))
            return;
        const bool fOpen = pReader->Take(&commands);
        for (const SENTRIKPARTNERCOMMAND& command : commands)
            // cppcheck-suppress useStlAlgorithm ; the commands are obeyed in order, up to the first that ends the partner
            if (!Obey(pState, command))
                return;
        if (!fOpen)
            return;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            DispatchMessageW(&msg);
        }
        if (!IsWindow(pState->hwndListener) || !IsHostsOwn(pState, hwndHostListener) || pState->library.pShared->hwndListener != pState->hwndListener)
            return;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    PARTNEROPTIONS options;
    if (!ParsePartnerOptions(argc, argv, &options))
        return SENTRIK_PARTNER_EXIT_BAD_ARGUMENTS;
    CHandle host(OpenProcess(SYNCHRONIZE | PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, options.dwHost));
    if (!host)
        return SENTRIK_PARTNER_EXIT_NO_HOOK;
    if (!IsStartedByHost(host.Get(), options.dwHost))
        return SENTRIK_PARTNER_EXIT_NOT_FROM_HOST;

    CCommandReader reader;
    PARTNERSTATE state;
    if (!reader.Start(GetStdHandle(STD_INPUT_HANDLE)) || !LoadPartnerLibrary(&state.library))
        return SENTRIK_PARTNER_EXIT_NO_HOOK;
    state.library.pfnSetMostRecentWindow(options.hwndMostRecent);
    if (!Listen(&state, options.hwndListener))
        return SENTRIK_PARTNER_EXIT_NO_HOOK;
    Serve(host.Get(), options.dwShared, &reader, &state);
    Unhook(&state);
    return SENTRIK_PARTNER_EXIT_SERVED;
}
