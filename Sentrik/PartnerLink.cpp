#include "Partner.h"
#include "PartnerProtocol.h"
#include "SharedState.h"

/*
 * Runs in the host's process only, on the thread that calls the exports. Nothing here may use
 * a C runtime: the library links kernel32 and user32 alone.
 */
namespace {

const DWORD kPartnerStartTimeoutMs = 10000;
const DWORD kPartnerAnswerTimeoutMs = 5000;
const DWORD kPollMs = 20;
const wchar_t kInX64[] = L"\\x64\\" SENTRIK_PARTNER_PROGRAM;
const wchar_t kBeside[] = L"\\" SENTRIK_PARTNER_PROGRAM;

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

private:
    HANDLE m_h;
};

bool IsOn64BitWindows()
{
    BOOL fWow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &fWow64) && fWow64;
}

HWND FindPartnerWindow()
{
    wchar_t wszHost[16];
    wsprintfW(wszHost, L"%lu", GetCurrentProcessId());
    return FindWindowExW(HWND_MESSAGE, nullptr, SENTRIK_PARTNER_CLASS, wszHost);
}

/* Waits for the process to end or fnDone to answer true, handling messages sent to this
 * thread meanwhile (and only those: the host's posted messages stay queued for it). */
template <typename Done>
bool WaitWhileSentMessagesRun(HANDLE hProcess, DWORD dwTimeoutMs, Done fnDone)
{
    const DWORD dwStart = GetTickCount();
    while (!fnDone()) {
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
        DWORD dwWait = MsgWaitForMultipleObjects(1, &hProcess, FALSE, kPollMs, QS_SENDMESSAGE);
        if (dwWait == WAIT_OBJECT_0)
            return fnDone();
        if (dwWait == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    return true;
}

LRESULT SendToPartner(HWND hwndPartner, UINT msg, HWND hwnd)
{
    DWORD_PTR dwResult = 0;
    if (!SendMessageTimeoutW(hwndPartner, msg, reinterpret_cast<WPARAM>(hwnd), 0, SMTO_ABORTIFHUNG,
                             kPartnerAnswerTimeoutMs, &dwResult))
        return 0;
    return static_cast<LRESULT>(dwResult);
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

void StartPartner(HWND hwndListener, HWND hwndMostRecent)
{
    wchar_t wszProgram[MAX_PATH * 2];
    if (!FindPartnerProgram(wszProgram, MAX_PATH * 2))
        return;
    /* wsprintfW writes at most 1024 characters. */
    wchar_t wszCommandLine[1024];
    wsprintfW(wszCommandLine, L"\"%s\" --listener 0x%08lX --host %lu --follow 0x%08lX", wszProgram,
              static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwndListener)), GetCurrentProcessId(),
              static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwndMostRecent)));

    STARTUPINFOW si;
    SecureZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    SecureZeroMemory(&pi, sizeof(pi));
    if (!CreateProcessW(wszProgram, wszCommandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return;
    CKernelHandle process(pi.hProcess);
    CKernelHandle thread(pi.hThread);
    /* Its window appears once its hook is set; until then a second call would start another. */
    WaitWhileSentMessagesRun(process.Get(), kPartnerStartTimeoutMs, [] { return FindPartnerWindow() != nullptr; });
}

} // namespace

void StartOrTellPartner(HWND hwndListener, HWND hwndMostRecent)
{
    if (!IsOn64BitWindows())
        return;
    HWND hwndPartner = FindPartnerWindow();
    if (hwndPartner) {
        SendToPartner(hwndPartner, SENTRIK_PARTNER_LISTEN, hwndListener);
        return;
    }
    StartPartner(hwndListener, hwndMostRecent);
}

void TellPartnerMostRecent(HWND hwndMostRecent)
{
    if (!IsOn64BitWindows())
        return;
    HWND hwndPartner = FindPartnerWindow();
    if (hwndPartner)
        SendToPartner(hwndPartner, SENTRIK_PARTNER_FOLLOW, hwndMostRecent);
}

/* Returns once the partner has ended, so that no notice of its hook follows ClearCBTHook. */
void EndPartner()
{
    if (!IsOn64BitWindows())
        return;
    HWND hwndPartner = FindPartnerWindow();
    if (!hwndPartner)
        return;
    DWORD dwPartner = 0;
    GetWindowThreadProcessId(hwndPartner, &dwPartner);
    CKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, dwPartner));
    SendToPartner(hwndPartner, SENTRIK_PARTNER_END, nullptr);
    if (process.Get())
        WaitWhileSentMessagesRun(process.Get(), kPartnerAnswerTimeoutMs,
                                 [&process] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; });
}
