// The partner's rules as a 32-bit host on 64-bit Windows meets them: where the library finds the
// partner whatever shape its environment and its own path take, when the partner ends (and how
// soon), what it leaves of another host's hook, and which starts it refuses.
#include "win32/Process.h"
#include "DriverSession.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "PartnerProtocol.h"
#include "SentrikLibrary.h"
#include "WinePath.h"
#include "win32/ImportPatch.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const DWORD kStartTimeoutMs = 10000;
const DWORD kSettleMs = 500;
// What a host may wait for a partner that was told to end or whose listener went; generous
// under load, and still well below the 2 s that a slow watch would take.
const DWORD kPromptEndMs = 1000;

std::wstring Hex32(const volatile void* pv)
{
    wchar_t wsz[16];
    wsprintfW(wsz, L"0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(pv)));
    return wsz;
}

// A hung partner, as the system can make one: all of its threads stopped until Resume.
class CSuspended
{
public:
    explicit CSuspended(DWORD dwId) : m_process(OpenProcess(PROCESS_SUSPEND_RESUME | SYNCHRONIZE, FALSE, dwId))
    {
        m_fSuspended = m_process && Call("NtSuspendProcess");
        Sleep(50); // a thread that was running stops at its next return to the system
    }
    ~CSuspended() { Resume(); }
    bool Suspended() const { return m_fSuspended; }
    void Resume()
    {
        if (m_fSuspended)
            Call("NtResumeProcess");
        m_fSuspended = false;
    }

private:
    bool Call(const char* pszName)
    {
        typedef LONG(WINAPI * PFN)(HANDLE);
        PFN pfn = ExportAs<PFN>(GetModuleHandleW(L"ntdll.dll"), pszName);
        return pfn && pfn(m_process.Get()) >= 0;
    }
    CHandle m_process;
    bool m_fSuspended = false;
};

class PartnerRules : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_listener.Create()); }

    void LoadWithPartner()
    {
        std::string szError;
        ASSERT_TRUE(m_folder.CreateInTemp(true, &szError)) << szError;
        ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;
    }

    // SetCBTHook, then the partner it started, hooked and opened.
    void HookAndOpenPartner()
    {
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
        ASSERT_TRUE(WaitForPartnerHooked(GetCurrentProcessId(), kStartTimeoutMs)) << "the partner did not set its hook";
        std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
        ASSERT_EQ(1u, partners.size());
        m_dwPartner = partners[0].dwId;
        m_partner.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, m_dwPartner));
        ASSERT_TRUE(m_partner);
    }

    bool PartnerRuns() const { return WaitForSingleObject(m_partner.Get(), 0) == WAIT_TIMEOUT; }

    // The partner's watch is a wait that every command restarts: one command first, so that a
    // change of the section comes a whole watch interval before the next look, however long that is.
    void RestartTheWatch()
    {
        EXPECT_EQ(1, m_library.SetMostRecentWindow(m_listener.Window()));
        Sleep(200);
    }

    CPartnerFolder m_folder;
    CSentrikLibrary m_library;
    CListener m_listener;
    CHandle m_partner;
    DWORD m_dwPartner = 0;
};

// --- Where the partner is found -------------------------------------------------------------------

struct FOLDERSHAPE
{
    const char* pszName;
    const wchar_t* wszSuffix86; // appended to ProgramFiles(x86) in the environment
    const wchar_t* wszSuffix64; // appended to ProgramW6432
    bool fLowerCaseLibraryPath; // the host loads the library by its path in lower case
};

void PrintTo(const FOLDERSHAPE& c, std::ostream* os) { *os << c.pszName; }

const FOLDERSHAPE kFolderShapes[] = {
    {"ThirtyTwoBitFolderEndsInABackslash", L"\\", L"", false},
    {"SixtyFourBitFolderEndsInABackslash", L"", L"\\", false},
    {"BothEndInTwoBackslashes", L"\\\\", L"\\\\", false},
    {"LibraryLoadedByALowerCasePath", L"", L"", true},
};

class PartnerFolderShape : public PartnerRules, public ::testing::WithParamInterface<FOLDERSHAPE>
{
protected:
    void TearDown() override
    {
        for (const auto& saved : m_saved)
            SetEnvironmentVariableW(saved.first, saved.second.c_str());
    }
    void SetSuffixed(const wchar_t* wszName, const std::wstring& wszValue, const wchar_t* wszSuffix)
    {
        m_saved.emplace_back(wszName, wszValue);
        ASSERT_TRUE(SetEnvironmentVariableW(wszName, (wszValue + wszSuffix).c_str()));
    }
    std::vector<std::pair<const wchar_t*, std::wstring>> m_saved;
};

// The same folder under the 64-bit program folder, whatever shape the host's environment gives the
// program folders and whatever case the host's path of the library has: file names ignore case.
TEST_P(PartnerFolderShape, StartsThePartnerFromTheTwinFolder)
{
    const std::wstring wsz86 = EnvironmentFolder(L"ProgramFiles(x86)");
    const std::wstring wsz64 = EnvironmentFolder(L"ProgramW6432");
    ASSERT_FALSE(wsz86.empty() || wsz64.empty()) << "no 64-bit program folders";
    const std::wstring wszName = L"\\SentrikPartnerRules " + std::to_wstring(GetCurrentProcessId());
    std::string szError;
    ASSERT_TRUE(m_folder.Create(wsz86 + wszName, wsz64 + wszName, &szError)) << szError;
    SetSuffixed(L"ProgramFiles(x86)", wsz86, GetParam().wszSuffix86);
    SetSuffixed(L"ProgramW6432", wsz64, GetParam().wszSuffix64);

    std::wstring wszDll = m_folder.DllPath();
    if (GetParam().fLowerCaseLibraryPath)
        CharLowerBuffW(&wszDll[0], static_cast<DWORD>(wszDll.size()));
    ASSERT_TRUE(m_library.LoadFrom(wszDll, &szError)) << szError;
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    std::vector<PARTNERPROCESS> partners = WaitForPartnersOf(GetCurrentProcessId(), 1, kStartTimeoutMs);
    ASSERT_EQ(1u, partners.size()) << "no partner started for " << Utf8(wszDll) << " with ProgramFiles(x86)="
                                   << Utf8(EnvironmentFolder(L"ProgramFiles(x86)"))
                                   << " ProgramW6432=" << Utf8(EnvironmentFolder(L"ProgramW6432"));
    const std::wstring wszExpected = wsz64 + wszName + L"\\SentrikPartner.exe";
    EXPECT_EQ(0, lstrcmpiW(wszExpected.c_str(), partners[0].wszImage.c_str()))
        << "expected " << Utf8(wszExpected) << ", started " << Utf8(partners[0].wszImage);
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

INSTANTIATE_TEST_SUITE_P(Cases, PartnerFolderShape, ::testing::ValuesIn(kFolderShapes),
                         [](const ::testing::TestParamInfo<FOLDERSHAPE>& info) { return std::string(info.param.pszName); });

// --- Which machines get one ----------------------------------------------------------------------

FARPROC(WINAPI* s_pfnRealGetProcAddress)
(HMODULE, LPCSTR);

// Windows before 10 has no IsWow64Process2.
FARPROC WINAPI GetProcAddressBeforeWindows10(HMODULE hmod, LPCSTR pszName)
{
    if (reinterpret_cast<ULONG_PTR>(pszName) > 0xFFFF && lstrcmpA(pszName, "IsWow64Process2") == 0)
        return nullptr;
    return s_pfnRealGetProcAddress(hmod, pszName);
}

// 32-bit Windows: the call succeeds and says "not WOW64".
BOOL WINAPI IsWow64ProcessOn32BitWindows(HANDLE, PBOOL pfWow64)
{
    *pfWow64 = FALSE;
    return TRUE;
}

TEST_F(PartnerRules, ThirtyTwoBitWindowsBefore10GetsNoPartner)
{
    LoadWithPartner();
    CImportPatch getProc(m_library.Module(), "GetProcAddress", reinterpret_cast<void*>(&GetProcAddressBeforeWindows10));
    CImportPatch wow64(m_library.Module(), "IsWow64Process", reinterpret_cast<void*>(&IsWow64ProcessOn32BitWindows));
    ASSERT_TRUE(getProc.Applied() && wow64.Applied()) << "the library imports GetProcAddress and IsWow64Process";
    s_pfnRealGetProcAddress = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(getProc.Original());

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    Sleep(kSettleMs);
    EXPECT_TRUE(PartnersStartedBy(GetCurrentProcessId()).empty()) << "a partner started on 32-bit Windows";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

// --- What the host's children inherit -------------------------------------------------------------

// The handles of this process that a child started with inheritance would get.
std::vector<HANDLE> InheritableHandles()
{
    std::vector<HANDLE> handles;
    for (ULONG_PTR ul = 4; ul < 0x10000; ul += 4) {
        DWORD dwFlags = 0;
        HANDLE h = reinterpret_cast<HANDLE>(ul); // NOLINT(performance-no-int-to-ptr): every handle value of the process is asked
        if (GetHandleInformation(h, &dwFlags) && (dwFlags & HANDLE_FLAG_INHERIT))
            handles.push_back(h);
    }
    return handles;
}

// A host's own children keep nothing of the partner's link: holding its write end, one of them
// would keep the partner's input open after the host closed it.
TEST_F(PartnerRules, TheHostsChildrenInheritNothingOfThePartner)
{
    LoadWithPartner();
    const std::vector<HANDLE> before = InheritableHandles();
    HookAndOpenPartner();
    std::vector<HANDLE> after = InheritableHandles();
    // The read end is the partner's until its start has returned.
    for (DWORD dwStart = GetTickCount(); after.size() > before.size() && GetTickCount() - dwStart < 2000; Sleep(20))
        after = InheritableHandles();
    EXPECT_EQ(before, after) << "inheritable handles before SetCBTHook " << before.size() << ", after " << after.size();
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

// --- When the partner ends ------------------------------------------------------------------------

// The host's own shared section comes to show a listener of another process, as another host's
// SetCBTHook would leave it: the partner ends promptly. The desktop window is of another process.
TEST_F(PartnerRules, ReplacedByAnotherProcesssListenerEndsWithinASecond)
{
    LoadWithPartner();
    HookAndOpenPartner();
    HWND hwndReplacement = GetDesktopWindow();
    DWORD dwOwner = 0;
    ASSERT_TRUE(GetWindowThreadProcessId(hwndReplacement, &dwOwner));
    ASSERT_NE(GetCurrentProcessId(), dwOwner) << "the desktop window is this process's own";
    RestartTheWatch();
    m_library.Shared()->hwndListener = hwndReplacement;
    const long msEnd = WaitForEnd(m_partner.Get(), 10000);
    std::printf("the partner ended %ld ms after its listener was replaced\n", msEnd);
    EXPECT_GE(msEnd, 0) << "the partner serves a listener that another host replaced";
    EXPECT_LE(msEnd, static_cast<long>(kPromptEndMs)) << "the partner ended late";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

// A 64-bit host that sets the x64 library's hook takes the listener from the partner, which ends
// and leaves that host's hook as it is.
TEST_F(PartnerRules, ASixtyFourBitHostsHookEndsThePartnerAndStays)
{
    LoadWithPartner();
    HookAndOpenPartner();
    const std::wstring wszDll64 = m_folder.DllPath().substr(0, m_folder.DllPath().rfind(L'\\')) + L"\\x64\\Sentrik.dll";
    CChildProcess host64;
    std::string szError, szLine;
    ASSERT_TRUE(host64.Start(SentrikMonitor64Path(), {L"--dll", wszDll64, L"--seconds", L"15"}, &szError)) << szError;
    while (host64.ReadLine(60000, &szLine) && szLine.rfind("hooked with ", 0) != 0)
        ;
    ASSERT_EQ(0u, szLine.rfind("hooked with ", 0)) << "the 64-bit host did not set its hook: " << szLine;
    const long msEnd = WaitForEnd(m_partner.Get(), 10000);
    std::printf("the partner ended %ld ms after the 64-bit host set its hook\n", msEnd);
    EXPECT_GE(msEnd, 0) << "the partner serves on beside the 64-bit host's listener";
    EXPECT_LE(msEnd, static_cast<long>(kPromptEndMs)) << "the partner ended late";

    CDriverSession driver;
    ASSERT_TRUE(driver.Start(WindowDriver64Path(), {}, &szError)) << szError;
    int cActivations = 0;
    for (const char* pszStep : {"click:1", "click:0", "click:1"}) {
        DRIVERSTEP step = driver.Step(pszStep);
        EXPECT_TRUE(step.fOk) << step.szLine;
        for (int c : step.activations)
            cActivations += c;
    }
    driver.Quit();
    std::string szOutput;
    DWORD dwExitCode = STILL_ACTIVE;
    ASSERT_TRUE(host64.ReadToExit(30000, &szOutput, &dwExitCode)) << "the 64-bit host did not end";
    unsigned cNotices = 0;
    const size_t ich = szOutput.find("hook cleared (");
    ASSERT_NE(std::string::npos, ich) << szOutput;
    ASSERT_EQ(1, std::sscanf(szOutput.c_str() + ich, "hook cleared (%*d); %u notices", &cNotices)) << szOutput;
    ASSERT_GT(cActivations, 0) << "the driver's windows were never activated";
    EXPECT_GE(cNotices, static_cast<unsigned>(cActivations))
        << "the 64-bit host heard less than the driver's activations once the partner had gone";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

// ClearCBTHook waits for its partner's end, and ends one that does not end by itself.
TEST_F(PartnerRules, ClearEndsAPartnerThatHangs)
{
    LoadWithPartner();
    HookAndOpenPartner();
    CSuspended suspended(m_dwPartner);
    ASSERT_TRUE(suspended.Suspended());
    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(1, m_library.ClearCBTHook());
    const DWORD dwClearMs = GetTickCount() - dwStart;
    std::printf("ClearCBTHook returned after %lu ms with its partner hung\n", dwClearMs);
    EXPECT_FALSE(PartnerRuns()) << "a hung partner outlived ClearCBTHook";
    EXPECT_LT(dwClearMs, 20000u);
}

// A partner that takes a while to answer END (here: stopped for 3 s) is not killed.
TEST_F(PartnerRules, ClearWaitsForAPartnerThatAnswersLate)
{
    LoadWithPartner();
    HookAndOpenPartner();
    CSuspended suspended(m_dwPartner);
    ASSERT_TRUE(suspended.Suspended());
    bool fRanAtResume = false;
    std::thread resumer([&] {
        Sleep(3000);
        fRanAtResume = PartnerRuns();
        suspended.Resume();
    });
    EXPECT_EQ(1, m_library.ClearCBTHook());
    resumer.join();
    EXPECT_TRUE(fRanAtResume) << "ClearCBTHook killed its partner within 3 s";
    EXPECT_FALSE(PartnerRuns()) << "the partner outlived ClearCBTHook";
}

// --- Started by hand --------------------------------------------------------------------------------

// This process as a host that starts the partner itself, the way the library does: the arguments
// name this process, the listener and a shared section that shows it.
class PartnerByHand : public PartnerRules
{
protected:
    void SetUp() override
    {
        PartnerRules::SetUp();
        std::string szError;
        ASSERT_TRUE(m_library.LoadPrivateCopy(&szError)) << szError; // no partner beside it
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
        ASSERT_TRUE(PartnersStartedBy(GetCurrentProcessId()).empty());
    }
    void TearDown() override { EXPECT_EQ(1, m_library.ClearCBTHook()); }

    std::vector<std::wstring> Arguments(const std::wstring& wszFollow) const
    {
        return {L"--listener", Hex32(m_listener.Window()), L"--host", std::to_wstring(GetCurrentProcessId()),
                L"--follow", wszFollow, L"--shared", Hex32(m_library.Shared())};
    }
};

// A channel of the library's name, as this process would call it.
std::wstring PipeName(const wchar_t* wszSuffix)
{
    return SENTRIK_PARTNER_PIPE_PREFIX + std::to_wstring(GetCurrentProcessId()) + L"-" + wszSuffix;
}

std::wstring PartnerOriginPath() { return WinePath(PARTNERORIGIN_EXE); }

// Another process makes the channel and holds it until its input ends.
bool ServePipe(CChildProcess* pServer, const std::wstring& wszPipe, std::string* pszError)
{
    if (!pServer->Start(PartnerOriginPath(), {L"serve", wszPipe}, pszError))
        return false;
    std::string szLine;
    if (pServer->ReadLine(kStartTimeoutMs, &szLine) && szLine.rfind("serving ", 0) == 0)
        return true;
    *pszError = "the channel's server said \"" + szLine + "\"";
    return false;
}

// The highest 32-bit value is a number like any other; the partner serves until its channel closes.
// This test is the host: it makes the channel, a pipe of its own name, and starts the partner.
TEST_F(PartnerByHand, FollowsAnyThirtyTwoBitHandleAndEndsWhenItsChannelCloses)
{
    const std::wstring wszPipe = PipeName(L"0123456789ABCDEF");
    CFile pipe(CreateNamedPipeW(wszPipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE | PIPE_WAIT,
                                1, 4096, 4096, 0, nullptr));
    ASSERT_TRUE(pipe) << "error " << GetLastError();
    std::vector<std::wstring> arguments = Arguments(L"0xFFFFFFFF");
    arguments.insert(arguments.end(), {L"--pipe", wszPipe});
    CChildProcess partner;
    std::string szError, szOutput;
    ASSERT_TRUE(partner.Start(Partner64Path(), arguments, &szError)) << szError;
    ASSERT_TRUE(WaitForPartnerHooked(GetCurrentProcessId(), kStartTimeoutMs)) << "the partner did not set its hook";
    const DWORD dwStart = GetTickCount();
    pipe.Reset();
    DWORD dwExitCode = STILL_ACTIVE;
    ASSERT_TRUE(partner.ReadToExit(10000, &szOutput, &dwExitCode)) << "the partner outlived its closed channel";
    const DWORD dwEndMs = GetTickCount() - dwStart;
    std::printf("the partner ended %lu ms after its channel closed\n", dwEndMs);
    EXPECT_EQ(0u, dwExitCode) << "expected the exit code of a partner that served";
    EXPECT_LE(dwEndMs, kPromptEndMs) << "the partner ended late";
}

// Its host's child, but without the command pipe as its input: not the host's partner.
TEST_F(PartnerByHand, RefusesAnInputThatIsNotAPipe)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    CFile input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(input);
    std::wstring wszCommandLine = QuoteArgument(Partner64Path());
    for (const std::wstring& wszArg : Arguments(L"0x0"))
        wszCommandLine += L" " + wszArg;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input.Get();
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(Partner64Path().c_str(), &wszCommandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        << "error " << GetLastError();
    CHandle process(pi.hProcess), thread(pi.hThread);
    ASSERT_GE(WaitForEnd(process.Get(), 10000), 0) << "the partner did not end";
    DWORD dwExitCode = STILL_ACTIVE;
    GetExitCodeProcess(process.Get(), &dwExitCode);
    EXPECT_EQ(3u, dwExitCode) << "expected the exit code of a partner its host did not start";
}

// The partner is its host's only when the host both started it and made its channel: here one
// process did the one, another the other.
struct ORIGINCASE
{
    const char* pszName;
    bool fServerNamedAsHost; // --host names the channel's maker rather than this process, the parent
};

void PrintTo(const ORIGINCASE& c, std::ostream* os) { *os << c.pszName; }

const ORIGINCASE kOrigins[] = {
    {"TheChannelIsAnotherProcesss", false},
    {"TheNamedHostDidNotStartIt", true},
};

class PartnerOrigin : public PartnerByHand, public ::testing::WithParamInterface<ORIGINCASE>
{
};

TEST_P(PartnerOrigin, RefusesAHostThatDidNotBothStartItAndMakeItsChannel)
{
    const std::wstring wszPipe = PipeName(L"FEDCBA9876543210");
    CChildProcess server;
    std::string szError, szOutput;
    ASSERT_TRUE(ServePipe(&server, wszPipe, &szError)) << szError;
    std::vector<std::wstring> arguments = Arguments(L"0x0");
    if (GetParam().fServerNamedAsHost)
        arguments[3] = std::to_wstring(server.Id()); // the value of --host
    arguments.insert(arguments.end(), {L"--pipe", wszPipe});
    CChildProcess partner;
    ASSERT_TRUE(partner.Start(Partner64Path(), arguments, &szError)) << szError;
    DWORD dwExitCode = STILL_ACTIVE;
    const bool fEnded = partner.ReadToExit(10000, &szOutput, &dwExitCode);
    server.CloseInput(); // a partner that took the channel ends with it
    ASSERT_TRUE(fEnded) << "the partner served";
    EXPECT_EQ(3u, dwExitCode) << "expected the exit code of a partner its host did not start";
}

INSTANTIATE_TEST_SUITE_P(Cases, PartnerOrigin, ::testing::ValuesIn(kOrigins),
                         [](const ::testing::TestParamInfo<ORIGINCASE>& info) { return std::string(info.param.pszName); });

// --- A host's id in another process ----------------------------------------------------------------

// Process and thread ids come from one pool. Wine hands a freed id out again only while at least
// 256 are free, the longest free first: threads of this process that end at once take the ids
// ahead of the one wanted and give each back behind it, until the wanted one is next.
DWORD WINAPI EndAtOnce(void*) { return 0; }

// The thread's id stays taken while its handle is held.
DWORD TakeId(CHandle* pThread)
{
    DWORD dwId = 0;
    pThread->Reset(CreateThread(nullptr, 0x10000, EndAtOnce, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, &dwId));
    return *pThread ? dwId : 0;
}

void GiveBack(CHandle* pThread)
{
    WaitForSingleObject(pThread->Get(), 5000);
    pThread->Reset();
}

// True once dwId is the next id handed out; false when it did not come round or was taken.
bool MakeNextId(DWORD dwId)
{
    const int kMaxTakes = 20000;
    CHandle wanted;
    for (int i = 0; i < kMaxTakes && !wanted; ++i) {
        CHandle thread;
        const DWORD dwTaken = TakeId(&thread);
        if (!dwTaken)
            return false;
        if (dwTaken == dwId)
            wanted = std::move(thread);
        else
            GiveBack(&thread);
    }
    if (!wanted)
        return false;
    // The wanted id goes back right behind a marker: once a thread takes the marker's id, it is next.
    CHandle marker;
    const DWORD dwMarker = TakeId(&marker);
    GiveBack(&marker);
    GiveBack(&wanted);
    for (int i = 0; i < kMaxTakes; ++i) {
        CHandle thread;
        const DWORD dwTaken = TakeId(&thread);
        GiveBack(&thread);
        if (dwTaken == dwMarker)
            return true;
        if (!dwTaken || dwTaken == dwId)
            return false;
    }
    return false;
}

bool ResumeThreadsOf(DWORD dwProcess)
{
    CFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    size_t cResumed = 0;
    for (BOOL f = snapshot && Thread32First(snapshot.Get(), &entry); f; f = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != dwProcess)
            continue;
        CHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
        if (thread && ResumeThread(thread.Get()) != static_cast<DWORD>(-1))
            ++cResumed;
    }
    return cResumed > 0;
}

// The host that started the partner has gone, and its id now belongs to a process newer than the
// partner, which serves the channel of the name the partner was given: the partner is nobody's.
TEST_F(PartnerByHand, RefusesAHostNewerThanItself)
{
    const std::wstring wszPipe = PipeName(L"0A0A0A0A0A0A0A0A");
    std::vector<CHandle> padding(300);
    for (CHandle& thread : padding)
        ASSERT_NE(0u, TakeId(&thread));
    const ProcessResult starter = RunProcess(QuoteArgument(PartnerOriginPath()) + L" start " + QuoteArgument(Partner64Path())
                                             + L" --listener " + Hex32(m_listener.Window()) + L" --host {self} --shared "
                                             + Hex32(m_library.Shared()) + L" --pipe " + wszPipe);
    unsigned long ulPartner = 0, ulHost = 0;
    ASSERT_TRUE(starter.finished && starter.exitCode == 0) << starter.output;
    ASSERT_EQ(2, std::sscanf(starter.output.c_str(), "started %lu by %lu", &ulPartner, &ulHost)) << starter.output;
    CHandle partner(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, ulPartner));
    ASSERT_TRUE(partner);
    // A partner that a failed step leaves suspended or serving ends with the test.
    const std::unique_ptr<void, BOOL (*)(HANDLE)> ender(partner.Get(), [](HANDLE h) { return TerminateProcess(h, 255); });
    for (CHandle& thread : padding)
        GiveBack(&thread);

    std::unique_ptr<CChildProcess> server;
    std::string szError;
    int iTry = 0;
    for (; iTry < 3 && (!server || server->Id() != ulHost); ++iTry) {
        server.reset();
        ASSERT_TRUE(MakeNextId(ulHost)) << "the starter's id " << ulHost << " did not come round";
        server = std::make_unique<CChildProcess>();
        ASSERT_TRUE(ServePipe(server.get(), wszPipe, &szError)) << szError;
    }
    ASSERT_EQ(ulHost, server->Id()) << "no new process came to have the starter's id";
    std::printf("the channel's server took the starter's id %lu at try %d\n", ulHost, iTry);

    ASSERT_TRUE(ResumeThreadsOf(ulPartner));
    const long msEnd = WaitForEnd(partner.Get(), 10000);
    server->CloseInput();
    ASSERT_GE(msEnd, 0) << "the partner served a host newer than itself";
    DWORD dwExitCode = STILL_ACTIVE;
    GetExitCodeProcess(partner.Get(), &dwExitCode);
    EXPECT_EQ(3u, dwExitCode) << "expected the exit code of a partner its host did not start";
}

} // namespace
