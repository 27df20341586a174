// SentrikPartner: the x64 library's hook for a 32-bit host on 64-bit Windows, which the 32-bit
// library starts from SetCBTHook. It lives as long as its host wants the hook and never longer:
//
//   SentrikPartner --listener 0xHWND --host PID [--follow 0xHWND] --shared 0xADDRESS --pipe NAME
//
// It takes commands only from the host that started it, through the pipe that its host serves
// (see PartnerProtocol.h). Every argument is checked, and the host's shared section read, before
// anything is hooked. It sets the hook of Sentrik.dll from its own folder towards the listener,
// following the given window, and follows what its host stores in its shared section. It ends on
// the host's request, when the host ends or closes the pipe, when the listener window is
// destroyed, when another host replaced or cleared the listener in the host library's shared
// section, when another hook or listener took the place of its own in the x64 library's, and on
// WM_QUIT (the uninstaller's way to end it with its hook removed): a partner serves one listener
// or none at all, and removes only the hook and listener that are still its own.
// Exit code: 0 after it served; 1 when it could not set the hook; 2 for bad arguments (the shared
// section among them); 3 when it was not started by its host with the host's pipe.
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
    DWORD dwHost = 0;
    HWND hwndListener = nullptr;
    // Listeners the host named before the current one, which its shared section may still show
    // until it has stored the current one.
    std::vector<HWND> superseded;
    HWND hwndHostMostRecent = nullptr; // as the host's section showed it last
    HHOOK hhook = nullptr;
};

template <class T>
bool ReplaceIf(volatile T* pField, T expected, T value)
{
    return InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(pField), value, expected) == expected;
}

bool IsWindowOf(HWND hwnd, DWORD dwProcess)
{
    DWORD dwOwner = 0;
    return hwnd && GetWindowThreadProcessId(hwnd, &dwOwner) && dwOwner == dwProcess;
}

// Removes the partner's own hook, and clears the x64 library's hook and listener only while they
// are still its own: another partner's stay as they are, whenever it set them.
void Unhook(PARTNERSTATE* pState)
{
    if (!pState->hhook)
        return;
    volatile SENTRIKSHARED* pShared = pState->library.pShared;
    if (ReplaceIf<HHOOK>(&pShared->hhook, pState->hhook, nullptr))
        ReplaceIf<HWND>(&pShared->hwndListener, pState->hwndListener, nullptr);
    UnhookWindowsHookEx(pState->hhook);
    pState->hhook = nullptr;
}

// Sets the hook anew for each listener: under Wine the newest hook of a chain runs first, and the
// host's own SetCBTHook has just put its 32-bit hook before this one. A hook of its own that
// another process's SetCBTHook replaced is removed here; the library's SetCBTHook removes the
// hook it holds.
bool Listen(PARTNERSTATE* pState, HWND hwndListener)
{
    if (pState->hwndListener && pState->hwndListener != hwndListener)
        pState->superseded.push_back(pState->hwndListener);
    pState->superseded.erase(std::remove(pState->superseded.begin(), pState->superseded.end(), hwndListener),
                             pState->superseded.end());
    if (pState->hhook && pState->library.pShared->hhook != pState->hhook)
        UnhookWindowsHookEx(pState->hhook);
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

// The host library's listener and most recent window, the first two fields of its section.
struct HOSTSECTION
{
    HWND hwndListener = nullptr;
    HWND hwndMostRecent = nullptr;
};

bool ReadHostSection(HANDLE hHost, DWORD dwShared, HOSTSECTION* pSection)
{
    DWORD rgdw[2] = {};
    SIZE_T cbRead = 0;
    const void* pvAddress = reinterpret_cast<const void*>(static_cast<ULONG_PTR>(dwShared)); // NOLINT(performance-no-int-to-ptr): the host gives its shared section's address as a number
    if (!ReadProcessMemory(hHost, pvAddress, rgdw, sizeof(rgdw), &cbRead) || cbRead != sizeof(rgdw))
        return false;
    pSection->hwndListener = HandleFrom32Bits(rgdw[0]);
    pSection->hwndMostRecent = HandleFrom32Bits(rgdw[1]);
    return true;
}

// Whether the partner still serves the listener its host's section shows. The section may lag
// behind the commands (a listener the host replaced since) or, for a partner that connected after
// the host changed its listener, run ahead of them (a new window of the host's, which it follows).
// A listener cleared, destroyed or of another process ends it.
bool FollowHostListener(PARTNERSTATE* pState, HWND hwndHost)
{
    if (hwndHost == pState->hwndListener) {
        pState->superseded.clear();
        return IsWindow(hwndHost) != FALSE;
    }
    if (hwndHost && std::find(pState->superseded.begin(), pState->superseded.end(), hwndHost) != pState->superseded.end())
        return IsWindow(pState->hwndListener) != FALSE;
    return IsWindowOf(hwndHost, pState->dwHost) && Listen(pState, hwndHost);
}

void Serve(HANDLE hHost, DWORD dwShared, CCommandReader* pReader, PARTNERSTATE* pState)
{
    HANDLE handles[2] = {hHost, pReader->Event()};
    std::vector<SENTRIKPARTNERCOMMAND> commands;
    DWORD cObeyed = 0;
    for (;;) {
        DWORD dwWait = MsgWaitForMultipleObjects(2, handles, FALSE, kWatchMs, QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_FAILED)
            return;
        // Read before the commands: the host stores a new listener only once the partner said it
        // obeyed, so a listener seen here is one the commands taken below have named, or older.
        HOSTSECTION section;
        if (!ReadHostSection(hHost, dwShared, &section))
            return;
        const bool fOpen = pReader->Take(&commands);
        bool fListened = false;
        for (const SENTRIKPARTNERCOMMAND& command : commands) {
            if (!Obey(pState, command))
                return;
            ++cObeyed;
            fListened = fListened || command.dwCommand == SENTRIK_PARTNER_LISTEN;
        }
        if (!fOpen || (fListened && !pReader->Answer(cObeyed)))
            return;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            DispatchMessageW(&msg);
        }
        if (!FollowHostListener(pState, section.hwndListener))
            return;
        if (section.hwndMostRecent != pState->hwndHostMostRecent) {
            pState->hwndHostMostRecent = section.hwndMostRecent;
            pState->library.pfnSetMostRecentWindow(section.hwndMostRecent);
        }
        volatile SENTRIKSHARED* pShared = pState->library.pShared;
        if (pShared->hhook != pState->hhook || pShared->hwndListener != pState->hwndListener)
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
    CCommandReader reader;
    if (options.wszPipe.empty() || !reader.Connect(options.wszPipe) || !IsStartedByHost(host.Get(), options.dwHost, reader.Pipe()))
        return SENTRIK_PARTNER_EXIT_NOT_FROM_HOST;

    // The section read once, and what it shows checked, before anything is hooked: its listener
    // (which a host's later SetCBTHook may have made other than --listener) is a window of the host.
    PARTNERSTATE state;
    state.dwHost = options.dwHost;
    HOSTSECTION section;
    if (!ReadHostSection(host.Get(), options.dwShared, &section) || !IsWindowOf(section.hwndListener, options.dwHost))
        return SENTRIK_PARTNER_EXIT_BAD_ARGUMENTS;
    state.hwndHostMostRecent = section.hwndMostRecent;

    if (!reader.Start() || !LoadPartnerLibrary(&state.library))
        return SENTRIK_PARTNER_EXIT_NO_HOOK;
    state.library.pfnSetMostRecentWindow(state.hwndHostMostRecent);
    if (!Listen(&state, section.hwndListener))
        return SENTRIK_PARTNER_EXIT_NO_HOOK;
    Serve(host.Get(), options.dwShared, &reader, &state);
    Unhook(&state);
    return SENTRIK_PARTNER_EXIT_SERVED;
}
