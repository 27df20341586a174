#include "Partner.h"
#include "PartnerProtocol.h"
#include "SharedState.h"

/*
 * Runs in the host's process only, on the thread that calls the exports. Nothing here may use
 * a C runtime: the library links kernel32 and user32 alone, and resolves what newer systems add.
 */
namespace {

const DWORD kPartnerEndTimeoutMs = 5000;
const DWORD kCommandPipeBytes = 64 * 1024;
const wchar_t kInX64[] = L"\\x64\\" SENTRIK_PARTNER_PROGRAM;
const wchar_t kBeside[] = L"\\" SENTRIK_PARTNER_PROGRAM;

/* The partner this process started: the write end of its command pipe, the thread that starts it
 * (until it has) and then its process. Per process, never shared: no other host's library can
 * reach it. The starter thread alone writes hProcess, and only until it ends. */
struct PARTNERLINK
{
    HANDLE hCommands;
    HANDLE hStarter;
    HANDLE hProcess;
};
PARTNERLINK g_partner;

/* What the starter thread needs; it frees this and drops its reference to the library. */
struct PARTNERSTART
{
    HMODULE hmodSelf;
    HANDLE hRead;
    wchar_t wszProgram[MAX_PATH * 2];
    wchar_t wszCommandLine[1024];
};

class CKernelHandle
{
public:
    explicit CKernelHandle(HANDLE h) : m_h(h) {}
    CKernelHandle(const CKernelHandle&) = delete;
    CKernelHandle& operator=(const CKernelHandle&) = delete;
    ~CKernelHandle()
    {
        if (m_h)
            CloseHandle(m_h);
    }
    HANDLE Get() const { return m_h; }
    HANDLE* Out() { return &m_h; }
    HANDLE Detach()
    {
        HANDLE h = m_h;
        m_h = nullptr;
        return h;
    }

private:
    HANDLE m_h;
};

class CAttributeList
{
public:
    CAttributeList(const CAttributeList&) = delete;
    CAttributeList& operator=(const CAttributeList&) = delete;
    /* A list that makes the new process inherit that one handle and no other. */
    explicit CAttributeList(HANDLE* phInherited)
    {
        SIZE_T cb = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &cb);
        m_pList = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, cb));
        if (!m_pList)
            return;
        if (!InitializeProcThreadAttributeList(m_pList, 1, 0, &cb)) {
            HeapFree(GetProcessHeap(), 0, m_pList);
            m_pList = nullptr;
            return;
        }
        m_fReady = UpdateProcThreadAttribute(m_pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, phInherited,
                                             sizeof(HANDLE), nullptr, nullptr)
                   != FALSE;
    }
    ~CAttributeList()
    {
        if (!m_pList)
            return;
        DeleteProcThreadAttributeList(m_pList);
        HeapFree(GetProcessHeap(), 0, m_pList);
    }
    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return m_fReady ? m_pList : nullptr; }

private:
    LPPROC_THREAD_ATTRIBUTE_LIST m_pList = nullptr;
    bool m_fReady = false;
};

template <typename T>
T KernelExport(const char* pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), pszName)));
}

typedef BOOL(WINAPI* PFNISWOW64PROCESS2)(HANDLE, USHORT*, USHORT*);
typedef HRESULT(WINAPI* PFNISWOW64GUESTMACHINESUPPORTED)(USHORT, BOOL*);

/* The partner is x64 code: it runs on x64 Windows and on ARM64 Windows that emulates x64
 * (Windows 11), not on ARM64 Windows 10 nor on 32-bit Windows. Systems before Windows 10 have
 * no IsWow64Process2, and there WOW64 means x64 Windows. */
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

void ForgetPartner()
{
    CloseAndForget(&g_partner.hCommands);
    CloseAndForget(&g_partner.hStarter);
    CloseAndForget(&g_partner.hProcess);
}

/* Once the starter thread has ended, hProcess says whether the partner started. */
bool IsStarterDone(DWORD dwTimeoutMs)
{
    if (!g_partner.hStarter)
        return true;
    if (WaitForSingleObject(g_partner.hStarter, dwTimeoutMs) != WAIT_OBJECT_0)
        return false;
    CloseAndForget(&g_partner.hStarter);
    return true;
}

/* A partner still starting counts as running: its commands wait in the pipe. One that did not
 * start or ended by itself (its listener gone or replaced, or killed) is forgotten. */
bool IsPartnerRunning()
{
    if (!g_partner.hCommands)
        return false;
    if (!IsStarterDone(0))
        return true;
    if (g_partner.hProcess && WaitForSingleObject(g_partner.hProcess, 0) == WAIT_TIMEOUT)
        return true;
    ForgetPartner();
    return false;
}

/* Waits for the process to end, handling messages sent to this thread meanwhile (and only those:
 * the host's posted messages stay queued for it). */
bool WaitWhileSentMessagesRun(HANDLE hProcess, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwTimeoutMs)
            return false;
        DWORD dwWait = MsgWaitForMultipleObjects(1, &hProcess, FALSE, dwTimeoutMs - dwElapsed, QS_SENDMESSAGE);
        if (dwWait == WAIT_OBJECT_0)
            return true;
        if (dwWait != WAIT_OBJECT_0 + 1)
            return false;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

DWORD Low32Bits(const void* pv) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(pv)); }

/* Lands in the pipe at once: the partner reads it once it is ready, and no caller waits for it. */
bool SendToPartner(DWORD dwCommand, DWORD dwValue)
{
    if (!IsPartnerRunning())
        return false;
    SENTRIKPARTNERCOMMAND command = {dwCommand, dwValue};
    DWORD cbWritten = 0;
    if (WriteFile(g_partner.hCommands, &command, sizeof(command), &cbWritten, nullptr) && cbWritten == sizeof(command))
        return true;
    return false;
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

/* CreateProcess takes tens of milliseconds (more under load): it runs on a thread of its own,
 * which holds a reference to the library until it has ended. */
DWORD WINAPI StartPartnerProcess(void* pv)
{
    PARTNERSTART* pStart = static_cast<PARTNERSTART*>(pv);
    CAttributeList attributes(&pStart->hRead);
    STARTUPINFOEXW si;
    SecureZeroMemory(&si, sizeof(si));
    si.StartupInfo.cb = sizeof(si);
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = pStart->hRead;
    si.lpAttributeList = attributes.Get();
    PROCESS_INFORMATION pi;
    SecureZeroMemory(&pi, sizeof(pi));
    if (attributes.Get() && CreateProcessW(pStart->wszProgram, pStart->wszCommandLine, nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &si.StartupInfo, &pi)) {
        CloseHandle(pi.hThread);
        g_partner.hProcess = pi.hProcess;
    }
    /* Without a partner the pipe has no reader left, and the library's next command finds out. */
    CloseHandle(pStart->hRead);
    HMODULE hmodSelf = pStart->hmodSelf;
    HeapFree(GetProcessHeap(), 0, pStart);
    FreeLibraryAndExitThread(hmodSelf, 0);
}

/*
 * The partner's standard input is the read end of a pipe that it alone inherits; this process
 * keeps the write end, which no child inherits. Nothing waits for the partner to be ready or
 * even started: the commands wait in the pipe.
 */
void StartPartner(HWND hwndListener, HWND hwndMostRecent)
{
    PARTNERSTART* pStart = static_cast<PARTNERSTART*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PARTNERSTART)));
    if (!pStart)
        return;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    CKernelHandle read(nullptr), write(nullptr);
    if (!FindPartnerProgram(pStart->wszProgram, MAX_PATH * 2) || !CreatePipe(read.Out(), write.Out(), &sa, kCommandPipeBytes) || !SetHandleInformation(write.Get(), HANDLE_FLAG_INHERIT, 0) || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&StartPartnerProcess), &pStart->hmodSelf)) {
        HeapFree(GetProcessHeap(), 0, pStart);
        return;
    }
    /* wsprintfW writes at most 1024 characters. */
    wsprintfW(pStart->wszCommandLine, L"\"%s\" --listener 0x%08lX --host %lu --follow 0x%08lX --shared 0x%08lX",
              pStart->wszProgram, Low32Bits(hwndListener), GetCurrentProcessId(), Low32Bits(hwndMostRecent),
              Low32Bits(&g_shared));
    pStart->hRead = read.Get();
    HANDLE hStarter = CreateThread(nullptr, 0, StartPartnerProcess, pStart, 0, nullptr);
    if (!hStarter) {
        FreeLibrary(pStart->hmodSelf);
        HeapFree(GetProcessHeap(), 0, pStart);
        return;
    }
    read.Detach();
    g_partner.hCommands = write.Detach();
    g_partner.hStarter = hStarter;
}

} // namespace

bool TellPartnerListener(HWND hwndListener)
{
    return SendToPartner(SENTRIK_PARTNER_LISTEN, Low32Bits(hwndListener));
}

void StartPartnerUnlessRunning(HWND hwndListener, HWND hwndMostRecent)
{
    if (IsPartnerRunning() || !RunsX64Code())
        return;
    StartPartner(hwndListener, hwndMostRecent);
}

void TellPartnerMostRecent(HWND hwndMostRecent)
{
    SendToPartner(SENTRIK_PARTNER_FOLLOW, Low32Bits(hwndMostRecent));
}

/* Returns once this library's partner has ended, so that no notice of its hook follows; one that
 * does not end in time is ended. */
void EndPartner()
{
    if (!IsPartnerRunning())
        return;
    SendToPartner(SENTRIK_PARTNER_END, 0);
    /* Closing the pipe ends a partner that has not read it yet just as well. */
    CloseAndForget(&g_partner.hCommands);
    if (IsStarterDone(kPartnerEndTimeoutMs) && g_partner.hProcess && !WaitWhileSentMessagesRun(g_partner.hProcess, kPartnerEndTimeoutMs))
        TerminateProcess(g_partner.hProcess, SENTRIK_PARTNER_EXIT_SERVED);
    ForgetPartner();
}
