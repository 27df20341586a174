#include "Partner.h"
#include "PartnerProtocol.h"
#include "SharedState.h"
#include "win32/Holder.h"

/*
 * Runs in the host's process only, on the thread that calls the exports. Nothing here may use
 * a C runtime: the library links kernel32 and user32 alone, and resolves what newer systems add.
 */
namespace {

const DWORD kPartnerEndTimeoutMs = 5000;
/* How long a running partner has to say that it took a new listener, and then to end by itself. */
const DWORD kPartnerAnswerTimeoutMs = 5000;
const DWORD kPartnerGoneTimeoutMs = 1000;
const DWORD kCommandPipeBytes = 64 * 1024;
const wchar_t kInX64[] = L"\\x64\\" SENTRIK_PARTNER_PROGRAM;
const wchar_t kBeside[] = L"\\" SENTRIK_PARTNER_PROGRAM;

/* One start of a partner, shared by the host's thread and the starter thread: the last of the two
 * to let go frees it. The starter alone writes the process, and only before it says kStarted; a
 * start that the host abandoned (it waited too long) ends the process it then makes, unrun. */
enum : LONG {
    kStarting,
    kStarted,
    kNotStarted,
    kAbandoned,
};
struct PARTNERSTART
{
    LONG cRefs;
    LONG lState;
    HMODULE hmodSelf;
    HANDLE hProcess;
    DWORD dwProcessId;
    wchar_t wszProgram[MAX_PATH * 2];
    wchar_t wszCommandLine[1024];
};

void ReleaseStart(PARTNERSTART* pStart)
{
    if (InterlockedDecrement(&pStart->cRefs) == 0)
        HeapFree(GetProcessHeap(), 0, pStart);
}

struct StartTraits : NullEmptyTraits<PARTNERSTART*>
{
    static void Free(PARTNERSTART* pStart) { ReleaseStart(pStart); }
};
using CStartRef = CHolder<StartTraits>;

LONG StateOf(PARTNERSTART* pStart) { return InterlockedCompareExchange(&pStart->lState, kStarting, kStarting); }

/* The partner this process started: the server end of its channel, the start until the starter has
 * made the process, then the process. Per process, never shared: no other host's library can
 * reach it. Plain data, for the library has no C runtime to construct or destroy globals: what it
 * holds is closed by ForgetPartner. */
struct PARTNERLINK
{
    HANDLE hPipe;
    HANDLE hConnectEvent;
    OVERLAPPED ovConnect;
    HANDLE hIoEvent;
    bool fConnected;
    DWORD cSent;     // commands written
    DWORD cAnswered; // commands the partner said it obeyed
    PARTNERSTART* pStart;
    HANDLE hStarter;
    HANDLE hProcess;
    DWORD dwProcessId;
};
PARTNERLINK g_partner;

template <typename T>
T KernelExport(const char* pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), pszName)));
}

typedef BOOL(WINAPI* PFNISWOW64PROCESS2)(HANDLE, USHORT*, USHORT*);
typedef HRESULT(WINAPI* PFNISWOW64GUESTMACHINESUPPORTED)(USHORT, BOOL*);
typedef HRESULT(WINAPI* PFNGETMACHINETYPEATTRIBUTES)(USHORT, int*);
/* GetMachineTypeAttributes: the machine's code runs in user mode. */
const int kMachineUserEnabled = 1;

/* The partner is x64 code: it runs on x64 Windows and on ARM64 Windows that emulates x64
 * (Windows 11), not on ARM64 Windows 10 nor on 32-bit Windows. GetMachineTypeAttributes (Windows
 * 11) answers that question itself; IsWow64GuestMachineSupported is the older systems' answer on
 * ARM64. Systems before Windows 10 have no IsWow64Process2, and there WOW64 means x64 Windows. */
bool RunsX64Code()
{
    PFNISWOW64PROCESS2 pfnIsWow64Process2 = KernelExport<PFNISWOW64PROCESS2>("IsWow64Process2");
    if (!pfnIsWow64Process2) {
        BOOL fWow64 = FALSE;
        return IsWow64Process(GetCurrentProcess(), &fWow64) && fWow64;
    }
    USHORT usProcess = IMAGE_FILE_MACHINE_UNKNOWN, usNative = IMAGE_FILE_MACHINE_UNKNOWN;
    if (!pfnIsWow64Process2(GetCurrentProcess(), &usProcess, &usNative) || usProcess == IMAGE_FILE_MACHINE_UNKNOWN)
        return false;
    PFNGETMACHINETYPEATTRIBUTES pfnAttributes = KernelExport<PFNGETMACHINETYPEATTRIBUTES>("GetMachineTypeAttributes");
    int nAttributes = 0;
    if (pfnAttributes && SUCCEEDED(pfnAttributes(IMAGE_FILE_MACHINE_AMD64, &nAttributes)))
        return (nAttributes & kMachineUserEnabled) != 0;
    if (usNative == IMAGE_FILE_MACHINE_AMD64)
        return true;
    if (usNative != IMAGE_FILE_MACHINE_ARM64)
        return false;
    PFNISWOW64GUESTMACHINESUPPORTED pfnGuest =
        KernelExport<PFNISWOW64GUESTMACHINESUPPORTED>("IsWow64GuestMachineSupported");
    BOOL fSupported = FALSE;
    return pfnGuest && SUCCEEDED(pfnGuest(IMAGE_FILE_MACHINE_AMD64, &fSupported)) && fSupported;
}

void CloseAndForget(HANDLE* ph)
{
    if (*ph)
        CloseHandle(*ph);
    *ph = nullptr;
}

/* Whether the start is over; a started process becomes the link's. */
bool TakeStart()
{
    PARTNERSTART* pStart = g_partner.pStart;
    if (!pStart)
        return true;
    const LONG lState = StateOf(pStart);
    if (lState == kStarting)
        return false;
    if (lState == kStarted) {
        g_partner.hProcess = pStart->hProcess;
        g_partner.dwProcessId = pStart->dwProcessId;
    }
    g_partner.pStart = nullptr;
    ReleaseStart(pStart);
    CloseAndForget(&g_partner.hStarter);
    return true;
}

/* A start still running when the host gives up on it ends, unrun, whatever it makes later. */
void AbandonStart()
{
    PARTNERSTART* pStart = g_partner.pStart;
    if (!pStart || InterlockedCompareExchange(&pStart->lState, kAbandoned, kStarting) != kStarting) {
        TakeStart();
        return;
    }
    g_partner.pStart = nullptr;
    ReleaseStart(pStart);
    CloseAndForget(&g_partner.hStarter);
}

void ClosePipe()
{
    if (!g_partner.hPipe)
        return;
    /* The pending connection writes into the link's OVERLAPPED: it is over before the link is reused. */
    DWORD cb = 0;
    if (CancelIoEx(g_partner.hPipe, &g_partner.ovConnect))
        GetOverlappedResult(g_partner.hPipe, &g_partner.ovConnect, &cb, TRUE);
    CloseAndForget(&g_partner.hPipe);
    CloseAndForget(&g_partner.hConnectEvent);
    CloseAndForget(&g_partner.hIoEvent);
    g_partner.fConnected = false;
    g_partner.cSent = g_partner.cAnswered = 0;
}

void ForgetPartner()
{
    ClosePipe();
    AbandonStart();
    CloseAndForget(&g_partner.hProcess);
    g_partner.dwProcessId = 0;
}

/* Waits for the start to be over, up to the timeout. */
bool IsStartOver(DWORD dwTimeoutMs)
{
    if (!g_partner.pStart)
        return true;
    WaitForSingleObject(g_partner.hStarter, dwTimeoutMs);
    return TakeStart();
}

/* A partner still starting counts as running. One that did not start or ended by itself (its
 * listener gone or replaced, or killed) is forgotten. */
bool IsPartnerRunning()
{
    if (!g_partner.hPipe)
        return false;
    if (!IsStartOver(0))
        return true;
    if (g_partner.hProcess && WaitForSingleObject(g_partner.hProcess, 0) == WAIT_TIMEOUT)
        return true;
    ForgetPartner();
    return false;
}

/* Waits for the object, handling messages sent to this thread meanwhile (and only those: the
 * host's posted messages stay queued for it). Also ends, false, when the partner ends first. */
bool WaitWhileSentMessagesRun(HANDLE hObject, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    HANDLE handles[2] = {hObject, g_partner.hProcess};
    const DWORD cHandles = g_partner.hProcess && g_partner.hProcess != hObject ? 2 : 1;
    for (;;) {
        DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwTimeoutMs)
            return false;
        DWORD dwWait = MsgWaitForMultipleObjects(cHandles, handles, FALSE, dwTimeoutMs - dwElapsed, QS_SENDMESSAGE);
        if (dwWait == WAIT_OBJECT_0)
            return true;
        if (dwWait != WAIT_OBJECT_0 + cHandles)
            return false;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

/* Listens for the partner's connection; a client that is already there completes it at once. */
bool ListenForPartner()
{
    SecureZeroMemory(&g_partner.ovConnect, sizeof(g_partner.ovConnect));
    ResetEvent(g_partner.hConnectEvent);
    g_partner.ovConnect.hEvent = g_partner.hConnectEvent;
    if (ConnectNamedPipe(g_partner.hPipe, &g_partner.ovConnect))
        return true;
    const DWORD dwError = GetLastError();
    if (dwError == ERROR_PIPE_CONNECTED)
        SetEvent(g_partner.hConnectEvent);
    return dwError == ERROR_PIPE_CONNECTED || dwError == ERROR_IO_PENDING;
}

/* Whether the partner this library started has connected. The name of the pipe is hard to guess,
 * but any process of the user could find it: a client other than that partner is sent away. */
bool IsConnected()
{
    if (g_partner.fConnected)
        return true;
    if (!g_partner.hProcess || WaitForSingleObject(g_partner.hConnectEvent, 0) != WAIT_OBJECT_0)
        return false;
    DWORD cb = 0;
    ULONG ulClient = 0;
    if (GetOverlappedResult(g_partner.hPipe, &g_partner.ovConnect, &cb, FALSE)
        && GetNamedPipeClientProcessId(g_partner.hPipe, &ulClient) && ulClient == g_partner.dwProcessId) {
        g_partner.fConnected = true;
        return true;
    }
    DisconnectNamedPipe(g_partner.hPipe);
    ListenForPartner();
    return false;
}

/* Moves the whole buffer through the pipe, or fails once the time ran out or the partner ended. */
bool Transfer(bool fWrite, void* pv, DWORD cb, DWORD dwTimeoutMs) // NOLINT(bugprone-easily-swappable-parameters): a byte count and a time, each a named constant or a sizeof at every call
{
    BYTE* pb = static_cast<BYTE*>(pv);
    while (cb > 0) {
        OVERLAPPED ov;
        SecureZeroMemory(&ov, sizeof(ov));
        ov.hEvent = g_partner.hIoEvent;
        ResetEvent(ov.hEvent);
        BOOL fDone = fWrite ? WriteFile(g_partner.hPipe, pb, cb, nullptr, &ov) : ReadFile(g_partner.hPipe, pb, cb, nullptr, &ov);
        if (!fDone && GetLastError() != ERROR_IO_PENDING)
            return false;
        if (!fDone && !WaitWhileSentMessagesRun(ov.hEvent, dwTimeoutMs))
            CancelIoEx(g_partner.hPipe, &ov);
        DWORD cbDone = 0;
        if (!GetOverlappedResult(g_partner.hPipe, &ov, &cbDone, TRUE) || cbDone == 0)
            return false;
        pb += cbDone;
        cb -= cbDone;
    }
    return true;
}

/* Reads the partner's answers until it says it obeyed every command written so far. */
bool WaitForAnswer()
{
    const DWORD dwStart = GetTickCount();
    while (static_cast<LONG>(g_partner.cAnswered - g_partner.cSent) < 0) {
        const DWORD dwElapsed = GetTickCount() - dwStart;
        SENTRIKPARTNERCOMMAND answer;
        if (dwElapsed >= kPartnerAnswerTimeoutMs || !Transfer(false, &answer, sizeof(answer), kPartnerAnswerTimeoutMs - dwElapsed))
            return false;
        if (answer.dwCommand == SENTRIK_PARTNER_OBEYED && static_cast<LONG>(answer.dwValue - g_partner.cAnswered) > 0)
            g_partner.cAnswered = answer.dwValue;
    }
    return true;
}

DWORD Low32Bits(const void* pv) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pv)); }

/* A partner that has not connected yet reads the host's shared section once it has, so nothing is
 * lost by not telling it. With fConfirm the partner must say it obeyed, else the call fails. */
bool SendToPartner(DWORD dwCommand, DWORD dwValue, bool fConfirm)
{
    if (!IsPartnerRunning())
        return false;
    if (!IsConnected())
        return true;
    SENTRIKPARTNERCOMMAND command = {dwCommand, dwValue};
    if (!Transfer(true, &command, sizeof(command), kPartnerAnswerTimeoutMs))
        return false;
    ++g_partner.cSent;
    return !fConfirm || WaitForAnswer();
}

bool IsFile(const wchar_t* wszPath)
{
    DWORD dwAttributes = GetFileAttributesW(wszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

/* Copies the environment variable without a trailing backslash; 0 when it is not set. */
int FolderFromEnvironment(const wchar_t* wszName, wchar_t* wszFolder, int cchFolder)
{
    DWORD cch = GetEnvironmentVariableW(wszName, wszFolder, cchFolder);
    if (!cch || cch >= static_cast<DWORD>(cchFolder))
        return 0;
    while (cch > 0 && wszFolder[cch - 1] == L'\\')
        wszFolder[--cch] = L'\0';
    return static_cast<int>(cch);
}

/*
 * Beside the library in x64\, or, for a library under the 32-bit program folder, in the same
 * folder under the 64-bit program folder: where the installer puts the 64-bit files.
 * Kept out of its caller so that neither frame needs a stack probe, which lives in the C runtime.
 */
__attribute__((noinline)) bool FindPartnerProgram(wchar_t* wszProgram, int cchProgram)
{
    wchar_t wszFolder[MAX_PATH];
    DWORD cchModule = GetModuleFileNameW(g_hinstSentrik, wszFolder, MAX_PATH);
    if (!cchModule || cchModule >= MAX_PATH)
        return false;
    int cchFolder = static_cast<int>(cchModule);
    while (cchFolder > 0 && wszFolder[cchFolder - 1] != L'\\')
        --cchFolder;
    if (cchFolder == 0)
        return false;
    wszFolder[--cchFolder] = L'\0';

    if (cchFolder + lstrlenW(kInX64) >= cchProgram)
        return false;
    lstrcpyW(wszProgram, wszFolder);
    lstrcatW(wszProgram, kInX64);
    if (IsFile(wszProgram))
        return true;

    wchar_t wszFolder86[MAX_PATH], wszFolder64[MAX_PATH];
    int cch86 = FolderFromEnvironment(L"ProgramFiles(x86)", wszFolder86, MAX_PATH);
    int cch64 = FolderFromEnvironment(L"ProgramW6432", wszFolder64, MAX_PATH);
    /* The folder itself or one inside it: "...(x86)Extra" is another folder. */
    if (!cch86 || !cch64 || cchFolder < cch86 || (wszFolder[cch86] != L'\\' && wszFolder[cch86] != L'\0'))
        return false;
    if (CompareStringOrdinal(wszFolder, cch86, wszFolder86, cch86, TRUE) != CSTR_EQUAL)
        return false;
    const wchar_t* wszRelative = wszFolder + cch86;
    if (cch64 + lstrlenW(wszRelative) + lstrlenW(kBeside) >= cchProgram)
        return false;
    lstrcpyW(wszProgram, wszFolder64);
    lstrcatW(wszProgram, wszRelative);
    lstrcatW(wszProgram, kBeside);
    return IsFile(wszProgram);
}

/* Fills the buffer with bytes nobody can foresee: the system's random source where it has one
 * (the library imports no more than kernel32 and user32), else the counters of the moment. */
__attribute__((noinline)) void UnforeseeableBytes(DWORD (&rgdw)[4])
{
    typedef BOOLEAN(WINAPI * PFNRTLGENRANDOM)(void*, ULONG);
    HMODULE hmodAdvapi = LoadLibraryW(L"advapi32.dll");
    PFNRTLGENRANDOM pfnRandom = hmodAdvapi ? reinterpret_cast<PFNRTLGENRANDOM>(reinterpret_cast<void (*)()>(GetProcAddress(hmodAdvapi, "SystemFunction036"))) : nullptr;
    const bool fRandom = pfnRandom && pfnRandom(rgdw, sizeof(rgdw));
    if (hmodAdvapi)
        FreeLibrary(hmodAdvapi);
    if (fRandom)
        return;
    LARGE_INTEGER li;
    for (DWORD i = 0; i < ARRAYSIZE(rgdw); ++i) {
        QueryPerformanceCounter(&li);
        rgdw[i] = (li.LowPart * 2654435761u) ^ (GetTickCount() << 7) ^ (GetCurrentThreadId() * 40503u) ^ Low32Bits(&li) ^ (i * 0x9E3779B9u);
    }
}

/* The starter's work, its holders all ended before the thread drops its hold on the library. */
__attribute__((noinline)) void RunStart(PARTNERSTART* pStart)
{
    CStartRef start(pStart);
    STARTUPINFOW si;
    SecureZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    SecureZeroMemory(&pi, sizeof(pi));
    /* Inheriting nothing: the partner connects to the channel by its name. */
    if (!CreateProcessW(pStart->wszProgram, pStart->wszCommandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) {
        InterlockedCompareExchange(&pStart->lState, kNotStarted, kStarting);
        return;
    }
    CHandle thread(pi.hThread), process(pi.hProcess);
    pStart->hProcess = process.Get();
    pStart->dwProcessId = pi.dwProcessId;
    if (InterlockedCompareExchange(&pStart->lState, kStarted, kStarting) != kStarting) {
        TerminateProcess(process.Get(), SENTRIK_PARTNER_EXIT_NOT_FROM_HOST);
        WaitForSingleObject(process.Get(), kPartnerEndTimeoutMs);
        return;
    }
    process.Detach();
    ResumeThread(thread.Get());
}

/* CreateProcess takes tens of milliseconds (more under load): it runs on a thread of its own,
 * which holds a reference to the library until it has ended. */
DWORD WINAPI StartPartnerProcess(void* pv)
{
    HMODULE hmodSelf = static_cast<PARTNERSTART*>(pv)->hmodSelf;
    RunStart(static_cast<PARTNERSTART*>(pv));
    FreeLibraryAndExitThread(hmodSelf, 0);
}

/*
 * The channel is a named pipe that this library creates, as its one instance, with a name that
 * cannot be foreseen and a handle that no child inherits; the partner is told the name and
 * connects, and only the process this library started is let in. Nothing waits for the partner to
 * be ready or even started.
 */
void StartPartner(HWND hwndListener, HWND hwndMostRecent)
{
    CStartRef start(static_cast<PARTNERSTART*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PARTNERSTART))));
    if (!start)
        return;
    PARTNERSTART* pStart = start.Get();
    pStart->cRefs = 1;
    DWORD rgdwName[4];
    UnforeseeableBytes(rgdwName);
    wchar_t wszPipe[96];
    wsprintfW(wszPipe, SENTRIK_PARTNER_PIPE_PREFIX L"%lu-%08lX%08lX%08lX%08lX", GetCurrentProcessId(), rgdwName[0], rgdwName[1],
              rgdwName[2], rgdwName[3]);
    CFile pipe(CreateNamedPipeW(wszPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                kCommandPipeBytes, kCommandPipeBytes, 0, nullptr));
    CHandle connectEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)), ioEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!pipe || !connectEvent || !ioEvent || !FindPartnerProgram(pStart->wszProgram, MAX_PATH * 2)
        || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&StartPartnerProcess), &pStart->hmodSelf))
        return;
    /* wsprintfW writes at most 1024 characters. */
    wsprintfW(pStart->wszCommandLine, L"\"%s\" --listener 0x%08lX --host %lu --follow 0x%08lX --shared 0x%08lX --pipe %s",
              pStart->wszProgram, Low32Bits(hwndListener), GetCurrentProcessId(), Low32Bits(hwndMostRecent),
              Low32Bits(&g_shared), wszPipe);
    g_partner.hPipe = pipe.Detach();
    g_partner.hConnectEvent = connectEvent.Detach();
    g_partner.hIoEvent = ioEvent.Detach();
    if (!ListenForPartner()) {
        FreeLibrary(pStart->hmodSelf);
        ClosePipe();
        return;
    }
    pStart->cRefs = 2;
    HANDLE hStarter = CreateThread(nullptr, 0, StartPartnerProcess, pStart, 0, nullptr);
    if (!hStarter) {
        pStart->cRefs = 1;
        FreeLibrary(pStart->hmodSelf);
        ClosePipe();
        return;
    }
    g_partner.pStart = start.Detach();
    g_partner.hStarter = hStarter;
}

/* Returns once this library's partner has ended, so that no notice of its hook follows; one that
 * does not end in time is ended. A start that takes longer than 5 s is abandoned: its process,
 * once made, is ended before it runs. */
void EndPartnerWithin(DWORD dwTimeoutMs)
{
    if (!g_partner.hPipe && !g_partner.pStart && !g_partner.hProcess)
        return;
    if (g_partner.hPipe && IsStartOver(0) && IsConnected())
        SendToPartner(SENTRIK_PARTNER_END, 0, false);
    /* Closing the pipe ends a partner that has not connected yet just as well. */
    ClosePipe();
    if (!IsStartOver(kPartnerEndTimeoutMs)) {
        AbandonStart();
        ForgetPartner();
        return;
    }
    if (g_partner.hProcess && !WaitWhileSentMessagesRun(g_partner.hProcess, dwTimeoutMs)) {
        TerminateProcess(g_partner.hProcess, SENTRIK_PARTNER_EXIT_SERVED);
        WaitForSingleObject(g_partner.hProcess, kPartnerEndTimeoutMs);
    }
    ForgetPartner();
}

} // namespace

void EndPartner() { EndPartnerWithin(kPartnerEndTimeoutMs); }

/* A partner that does not say it took the listener is ending or gone (its listener was destroyed,
 * another process took its hook over) or stuck: it is ended, and SetCBTHook starts a new one. */
bool TellPartnerListener(HWND hwndListener)
{
    if (!IsPartnerRunning())
        return false;
    if (SendToPartner(SENTRIK_PARTNER_LISTEN, Low32Bits(hwndListener), true))
        return true;
    EndPartnerWithin(kPartnerGoneTimeoutMs);
    return false;
}

void StartPartnerUnlessRunning(HWND hwndListener, HWND hwndMostRecent)
{
    if (IsPartnerRunning() || !RunsX64Code())
        return;
    StartPartner(hwndListener, hwndMostRecent);
}

void TellPartnerMostRecent(HWND hwndMostRecent)
{
    SendToPartner(SENTRIK_PARTNER_FOLLOW, Low32Bits(hwndMostRecent), false);
}
