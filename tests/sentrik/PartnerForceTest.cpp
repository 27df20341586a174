// The 64-bit partner under changes that come close together and under force: a storm of the host's
// own listener changes, many set/clear cycles, a start slower than ClearCBTHook waits, a listener
// destroyed just before the next SetCBTHook, a second host, a killed or frozen partner, children
// of the host started right after SetCBTHook, and a partner started with a bad shared address.
#include "win32/Process.h"
#include "DriverSession.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "PartnerProtocol.h"
#include "SentrikLibrary.h"
#include "win32/ImportPatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

const DWORD kPartnerTimeoutMs = 10000;

class SentrikPartnerForce : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_listener.Create());
        std::string szError;
        ASSERT_TRUE(m_folder.CreateInTemp(true, &szError)) << szError;
        ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;
    }

    // Sets the hook towards the listener and waits for the partner to serve it; its process id, or 0.
    DWORD HookAndWaitForPartner(HWND hwndListener)
    {
        EXPECT_NE(nullptr, m_library.SetCBTHook(hwndListener));
        if (!WaitForPartnerHooked(GetCurrentProcessId(), kPartnerTimeoutMs))
            return 0;
        std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
        return partners.size() == 1 ? partners[0].dwId : 0;
    }

    CPartnerFolder m_folder;
    CSentrikLibrary m_library;
    CListener m_listener;
};

// A window handle as the partner's arguments and the monitor's lines give it.
std::string Hex(const void* pv)
{
    char sz[24];
    std::snprintf(sz, sizeof(sz), "0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(pv)));
    return sz;
}

std::wstring HexW(const void* pv)
{
    const std::string sz = Hex(pv);
    return std::wstring(sz.begin(), sz.end());
}

// Freezes every thread of the process, as a debugger would.
bool SuspendProcess(DWORD dwProcess)
{
    typedef LONG(WINAPI * PFNNTSUSPENDPROCESS)(HANDLE);
    auto pfnSuspend = reinterpret_cast<PFNNTSUSPENDPROCESS>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSuspendProcess")));
    CHandle process(OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, dwProcess));
    return pfnSuspend && process && pfnSuspend(process.Get()) >= 0;
}

// A host that changes its listener as fast as it can, alternating two windows: the partner is
// never lost, and the last listener hears the 64-bit windows.
TEST_F(SentrikPartnerForce, AStormOfOwnListenerChangesLosesNoPartner)
{
    CListener second;
    ASSERT_TRUE(second.Create());
    const DWORD dwFirst = HookAndWaitForPartner(m_listener.Window());
    ASSERT_NE(0u, dwFirst) << "the partner did not set its hook";

    const int kChanges = 2000;
    std::set<DWORD> partners = {dwFirst};
    int cWithout = 0;
    const DWORD dwStart = GetTickCount();
    for (int i = 0; i < kChanges; ++i) {
        ASSERT_NE(nullptr, m_library.SetCBTHook(i % 2 ? m_listener.Window() : second.Window())) << "change " << i;
        if (i % 50 != 49)
            continue;
        std::vector<PARTNERPROCESS> now = PartnersStartedBy(GetCurrentProcessId());
        cWithout += now.empty() ? 1 : 0;
        for (const PARTNERPROCESS& partner : now)
            partners.insert(partner.dwId);
    }
    const DWORD dwStormMs = GetTickCount() - dwStart;
    Sleep(500);
    std::vector<PARTNERPROCESS> after = PartnersStartedBy(GetCurrentProcessId());
    for (const PARTNERPROCESS& partner : after)
        partners.insert(partner.dwId);
    second.TakeNotices();
    m_listener.TakeNotices();
    NOTICETALLY tally = DriveSixtyFourBitWindowsFor(m_listener);
    std::printf(
        "%d own-listener changes in %lu ms: %u partners lost (started anew), %d looks found none; "
        "afterwards %u notices for %u activations\n",
        kChanges, dwStormMs, static_cast<unsigned>(partners.size() - 1), cWithout,
        static_cast<unsigned>(tally.cNoticed), static_cast<unsigned>(tally.cActivations));
    EXPECT_EQ(1u, partners.size()) << "partners lost to the host's own listener changes";
    EXPECT_EQ(0, cWithout) << "times the host had no partner";
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(dwFirst, after[0].dwId);
    ASSERT_GT(tally.cActivations, 0u);
    EXPECT_EQ(tally.cActivations, tally.cNoticed) << "the last listener: one notice per activation expected";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

struct HEAPFIGURES
{
    size_t cBlocks = 0;
    size_t cbBusy = 0;
};

HEAPFIGURES WalkProcessHeap()
{
    HEAPFIGURES figures;
    HANDLE hHeap = GetProcessHeap();
    if (!HeapLock(hHeap))
        return figures;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(hHeap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            ++figures.cBlocks;
            figures.cbBusy += entry.cbData;
        }
    }
    HeapUnlock(hHeap);
    return figures;
}

// Each cycle starts a partner and ends it: nothing of it stays on the host's heap.
TEST_F(SentrikPartnerForce, SetAndClearCyclesLeaveTheHeapAsItWas)
{
    auto cycle = [this](int i) {
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window())) << "cycle " << i;
        ASSERT_EQ(1, m_library.ClearCBTHook()) << "cycle " << i;
    };
    for (int i = 0; i < 10; ++i)
        cycle(i);
    const HEAPFIGURES before = WalkProcessHeap();
    const int kCycles = 60;
    for (int i = 0; i < kCycles; ++i)
        cycle(i);
    const HEAPFIGURES after = WalkProcessHeap();
    std::printf("process heap around %d set/clear cycles: %u -> %u busy blocks, %u -> %u bytes\n", kCycles,
                static_cast<unsigned>(before.cBlocks), static_cast<unsigned>(after.cBlocks),
                static_cast<unsigned>(before.cbBusy), static_cast<unsigned>(after.cbBusy));
    // Wine's own calls may keep a block or two of their own; one per cycle would be 60.
    EXPECT_LE(after.cBlocks, before.cBlocks + 8) << "blocks left behind by the cycles";
    EXPECT_TRUE(WaitForNoPartnersOf(GetCurrentProcessId(), 2000));
}

// CreateProcessW, as the library imports it, slowed past ClearCBTHook's wait on its first call.
struct SLOWSTART
{
    FARPROC pfnReal = nullptr;
    LONG cCalls = 0;
    DWORD dwFirstId = 0;
    HANDLE hFirstProcess = nullptr;
    CHandle firstDone;
};
SLOWSTART s_slow;
const DWORD kSlowStartMs = 7000;

BOOL WINAPI SlowCreateProcessW(LPCWSTR pwszApplication, LPWSTR pwszCommandLine, LPSECURITY_ATTRIBUTES psaProcess,
                               LPSECURITY_ATTRIBUTES psaThread, BOOL fInherit, DWORD dwFlags, LPVOID pvEnvironment,
                               LPCWSTR pwszDirectory, LPSTARTUPINFOW psi, LPPROCESS_INFORMATION ppi)
{
    const bool fFirst = InterlockedIncrement(&s_slow.cCalls) == 1;
    if (fFirst)
        Sleep(kSlowStartMs);
    auto pfnReal = reinterpret_cast<decltype(&CreateProcessW)>(reinterpret_cast<void (*)()>(s_slow.pfnReal));
    const BOOL fMade = pfnReal(pwszApplication, pwszCommandLine, psaProcess, psaThread, fInherit, dwFlags, pvEnvironment,
                               pwszDirectory, psi, ppi);
    if (fFirst) {
        s_slow.dwFirstId = fMade ? ppi->dwProcessId : 0;
        s_slow.hFirstProcess = fMade ? ppi->hProcess : nullptr;
        SetEvent(s_slow.firstDone.Get());
    }
    return fMade;
}

// ClearCBTHook gives up waiting for a start that takes longer than 5 s, and the host sets its hook
// again meanwhile: the late process never serves, is not left running, and its handle is not kept;
// the new partner serves.
TEST_F(SentrikPartnerForce, AStartSlowerThanClearWaitsLeavesNothingBehind)
{
    s_slow.cCalls = 0;
    s_slow.firstDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CImportPatch patch(m_library.Module(), "CreateProcessW", reinterpret_cast<void*>(&SlowCreateProcessW));
    ASSERT_TRUE(patch.Applied()) << "the library does not import CreateProcessW";
    s_slow.pfnReal = reinterpret_cast<FARPROC>(patch.Original());

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(1, m_library.ClearCBTHook());
    const DWORD dwClearMs = GetTickCount() - dwStart;
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(s_slow.firstDone.Get(), 0))
        << "the slow start ended before ClearCBTHook returned";

    // The host's next SetCBTHook, while the first start still waits in CreateProcessW.
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s_slow.firstDone.Get(), kSlowStartMs + 5000));
    ASSERT_NE(0u, s_slow.dwFirstId) << "the slow CreateProcessW made no process";
    CHandle first(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, s_slow.dwFirstId));
    const bool fFirstEnded = !first || WaitForSingleObject(first.Get(), kPartnerTimeoutMs) == WAIT_OBJECT_0;
    DWORD dwFirstExit = 0;
    if (first)
        GetExitCodeProcess(first.Get(), &dwFirstExit);
    Sleep(300); // the starter closes what it holds once the process has ended
    const bool fHandleKept = GetProcessId(s_slow.hFirstProcess) == s_slow.dwFirstId;
    const bool fServed = WaitForPartnerHooked(GetCurrentProcessId(), kPartnerTimeoutMs);
    std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
    NOTICETALLY tally = DriveSixtyFourBitWindowsFor(m_listener);
    std::printf(
        "ClearCBTHook took %lu ms; the late process (%lu) %s with exit code %lu, its handle %s; %u partners "
        "afterwards, %u notices for %u activations\n",
        dwClearMs, s_slow.dwFirstId, fFirstEnded ? "ended" : "still runs", dwFirstExit,
        fHandleKept ? "kept by the library" : "closed", static_cast<unsigned>(partners.size()),
        static_cast<unsigned>(tally.cNoticed), static_cast<unsigned>(tally.cActivations));
    EXPECT_TRUE(fServed) << "no partner serves after the host's next SetCBTHook";
    EXPECT_LT(dwClearMs, 6500u) << "ClearCBTHook waited for the whole slow start";
    EXPECT_TRUE(fFirstEnded) << "the partner made after ClearCBTHook still runs";
    EXPECT_EQ(static_cast<DWORD>(SENTRIK_PARTNER_EXIT_NOT_FROM_HOST), dwFirstExit) << "the late partner ran";
    EXPECT_FALSE(fHandleKept) << "the library kept the late partner's process handle";
    ASSERT_EQ(1u, partners.size());
    EXPECT_NE(s_slow.dwFirstId, partners[0].dwId);
    ASSERT_GT(tally.cActivations, 0u);
    EXPECT_EQ(tally.cActivations, tally.cNoticed) << "the new partner: one notice per activation expected";
    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_TRUE(WaitForNoPartnersOf(GetCurrentProcessId(), 2000));
}

// The listener is destroyed, so the partner begins to end; the host names a new listener a moment
// later, before or while the partner ends: the host is served again. The moments cover the
// partner's 50 ms watch twice over; the last listener is also driven.
TEST_F(SentrikPartnerForce, ANewListenerRightAfterTheOldOneWentIsServed)
{
    CListener next;
    ASSERT_TRUE(next.Create());
    ASSERT_NE(0u, HookAndWaitForPartner(next.Window()));
    int cUnserved = 0, cRounds = 0;
    for (DWORD dwDelay = 0; dwDelay <= 100; dwDelay += 4, ++cRounds) {
        next = CListener();
        Sleep(dwDelay);
        ASSERT_TRUE(next.Create());
        ASSERT_NE(nullptr, m_library.SetCBTHook(next.Window()));
        Sleep(200); // an old partner that ends meanwhile is gone by now
        const bool fServed = WaitForPartnerHooked(GetCurrentProcessId(), kPartnerTimeoutMs);
        cUnserved += fServed ? 0 : 1;
        EXPECT_TRUE(fServed) << "no partner serves the listener named " << dwDelay << " ms after the last went";
        if (!fServed) {
            ASSERT_NE(0u, HookAndWaitForPartner(next.Window()));
        }
    }
    NOTICETALLY tally = DriveSixtyFourBitWindowsFor(next);
    std::printf(
        "a new listener 0 to 100 ms after the last went: %d of %d left without a partner; the last heard %u "
        "notices for %u activations\n",
        cUnserved, cRounds, static_cast<unsigned>(tally.cNoticed), static_cast<unsigned>(tally.cActivations));
    ASSERT_GT(tally.cActivations, 0u);
    EXPECT_EQ(tally.cActivations, tally.cNoticed) << "the last listener: one notice per activation expected";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

// A partner that cannot take the new listener (here frozen, as one that is ending is gone for the
// host) is replaced by the SetCBTHook that names it.
TEST_F(SentrikPartnerForce, APartnerThatDoesNotTakeTheNewListenerIsReplaced)
{
    const DWORD dwFrozen = HookAndWaitForPartner(m_listener.Window());
    ASSERT_NE(0u, dwFrozen);
    CHandle frozen(OpenProcess(SYNCHRONIZE, FALSE, dwFrozen));
    ASSERT_TRUE(SuspendProcess(dwFrozen)) << "cannot suspend the partner";
    CListener next;
    ASSERT_TRUE(next.Create());
    const DWORD dwStart = GetTickCount();
    ASSERT_NE(nullptr, m_library.SetCBTHook(next.Window()));
    const DWORD dwSetMs = GetTickCount() - dwStart;
    const bool fFrozenEnded = WaitForSingleObject(frozen.Get(), 0) == WAIT_OBJECT_0;
    const bool fServed = WaitForPartnerHooked(GetCurrentProcessId(), kPartnerTimeoutMs);
    NOTICETALLY tally = DriveSixtyFourBitWindowsFor(next);
    std::printf("SetCBTHook with a frozen partner took %lu ms; the frozen one %s, %s; %u notices for %u activations\n",
                dwSetMs, fFrozenEnded ? "ended" : "still there", fServed ? "a partner serves" : "no partner serves",
                static_cast<unsigned>(tally.cNoticed), static_cast<unsigned>(tally.cActivations));
    EXPECT_LT(dwSetMs, 15000u);
    EXPECT_TRUE(fFrozenEnded) << "the frozen partner still counts as the host's";
    EXPECT_TRUE(fServed) << "no partner serves the new listener";
    ASSERT_GT(tally.cActivations, 0u);
    EXPECT_EQ(tally.cActivations, tally.cNoticed) << "the new listener: one notice per activation expected";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

// Two hosts, each with a 32-bit library of its own, whose partners are one program and so share
// the x64 library: one in "Program Files (x86)\F\x64", whose partner lies in the twin folder
// "Program Files\F\x64", and one in "Program Files\F", whose partner lies in its x64\. The second
// host's partner takes the x64 hook over; the first host's partner, which serves nobody then,
// ends without removing the second's hook or listener.
TEST_F(SentrikPartnerForce, TheFirstHostsPartnerEndsWithoutTheSecondHostsHook)
{
    const std::wstring wszProgramFiles86 = EnvironmentFolder(L"ProgramFiles(x86)");
    const std::wstring wszProgramFiles64 = EnvironmentFolder(L"ProgramW6432");
    ASSERT_FALSE(wszProgramFiles86.empty() || wszProgramFiles64.empty()) << "no 64-bit program folders";
    CPartnerFolder firstFolder, secondFolder;
    std::string szError;
    // Folders of this process's own: the x64 library of an earlier run may still be loaded in the
    // prefix's 64-bit programs, and its folder cannot take a new copy.
    const std::wstring wszName = L"\\SentrikTwoHosts " + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(firstFolder.Create(wszProgramFiles86 + wszName + L"\\x64", wszProgramFiles64 + wszName + L"\\x64", &szError))
        << szError;
    ASSERT_TRUE(secondFolder.Create(wszProgramFiles64 + wszName, std::wstring(), &szError)) << szError;
    CSentrikLibrary first;
    ASSERT_TRUE(first.LoadFrom(firstFolder.DllPath(), &szError)) << szError;
    ASSERT_NE(nullptr, first.SetCBTHook(m_listener.Window()));
    ASSERT_TRUE(WaitForPartnerHooked(GetCurrentProcessId(), kPartnerTimeoutMs)) << "the first host's partner did not set its hook";
    CHandle firstPartner(OpenProcess(SYNCHRONIZE, FALSE, PartnersStartedBy(GetCurrentProcessId())[0].dwId));
    ASSERT_TRUE(firstPartner);

    CChildProcess host;
    ASSERT_TRUE(StartMonitorHost(&host, secondFolder.DllPath(), &szError)) << szError;
    ASSERT_TRUE(WaitForPartnerHooked(host.Id(), kPartnerTimeoutMs)) << "the second host's partner did not set its hook";
    EXPECT_GE(WaitForEnd(firstPartner.Get(), kPartnerTimeoutMs), 0) << "the first host's partner serves a hook taken over";
    Sleep(300); // a second partner that lost its hook or listener has seen it by now

    size_t cHeard = 0;
    const size_t cActivations = ActivateSixtyFourBitWindows([&](const std::vector<HWND>& windows) {
        std::string szNotice;
        while (host.ReadLine(0, &szNotice))
            for (HWND hwnd : windows)
                cHeard += szNotice.find("  " + Hex(hwnd) + "  ") != std::string::npos ? 1 : 0;
    });
    std::printf("the second host heard %u notices about the 64-bit driver's windows for %u activations\n",
                static_cast<unsigned>(cHeard), static_cast<unsigned>(cActivations));
    ASSERT_GT(cActivations, 0u);
    EXPECT_GT(cHeard, 0u) << "the second host's partner lost its hook or listener when the first host's partner ended";
    EXPECT_EQ(1, first.ClearCBTHook());
}

struct FORCECASE
{
    const char* pszName;
    bool fKill; // else frozen, so that ClearCBTHook ends it after its wait
};

const FORCECASE kForceCases[] = {
    {"KilledFromOutside", true},
    {"FrozenUntilClearEndsIt", false},
};

class SentrikPartnerForced : public SentrikPartnerForce, public ::testing::WithParamInterface<FORCECASE>
{
};

// Wine keeps the hook of a killed process's thread: the hook must still fall silent with its owner,
// in a 64-bit process that has run it already as in one started afterwards.
TEST_P(SentrikPartnerForced, NoNoticeFollowsClearCBTHook)
{
    const DWORD dwPartner = HookAndWaitForPartner(m_listener.Window());
    ASSERT_NE(0u, dwPartner);
    CHandle partner(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, dwPartner));
    ASSERT_TRUE(partner);
    CDriverSession running;
    std::string szError;
    ASSERT_TRUE(running.Start(WindowDriver64Path(), {}, &szError)) << szError;
    ASSERT_TRUE(running.Step("click:1").fOk);
    Sleep(200);
    const size_t cBefore = NoticesAbout(m_listener.TakeNotices(), running.Windows()).size();

    if (GetParam().fKill) {
        ASSERT_TRUE(TerminateProcess(partner.Get(), 9));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(partner.Get(), kPartnerTimeoutMs));
    } else {
        ASSERT_TRUE(SuspendProcess(dwPartner)) << "cannot suspend the partner";
    }
    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(1, m_library.ClearCBTHook());
    const DWORD dwClearMs = GetTickCount() - dwStart;
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(partner.Get(), 0)) << "the partner outlived ClearCBTHook";
    m_listener.TakeNotices();
    size_t cRunning = 0, cRunningActivations = 0;
    for (const char* pszStep : {"key:0", "click:1", "key:0", "click:1"}) {
        DRIVERSTEP step = running.Step(pszStep);
        EXPECT_TRUE(step.fOk) << pszStep << ": " << step.szLine;
        for (int c : step.activations)
            cRunningActivations += static_cast<size_t>(c);
        Sleep(100);
        cRunning += NoticesAbout(m_listener.TakeNotices(), running.Windows()).size();
    }
    running.Quit();
    NOTICETALLY tally = DriveSixtyFourBitWindowsFor(m_listener);
    std::printf(
        "%s: %u notices before; ClearCBTHook took %lu ms; afterwards %u notices for %u activations in a "
        "process that ran the hook, %u for %u in a new one\n",
        GetParam().pszName, static_cast<unsigned>(cBefore), dwClearMs, static_cast<unsigned>(cRunning),
        static_cast<unsigned>(cRunningActivations), static_cast<unsigned>(tally.cNoticed),
        static_cast<unsigned>(tally.cActivations));
    EXPECT_GT(cBefore, 0u) << "the partner did not serve before it was ended";
    EXPECT_LT(dwClearMs, 15000u);
    ASSERT_GT(tally.cActivations + cRunningActivations, 0u);
    EXPECT_EQ(0u, cRunning) << "notices after ClearCBTHook returned, from a process that had run the hook";
    EXPECT_EQ(0u, tally.cNoticed) << "notices after ClearCBTHook returned, from a new process";
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikPartnerForced, ::testing::ValuesIn(kForceCases),
                         [](const ::testing::TestParamInfo<FORCECASE>& info) { return std::string(info.param.pszName); });

// The pipes in the process whose server is the host: the channel's ends, for this test process
// holds no other pipe of its own making that a child could inherit.
size_t ChannelEndsIn(HANDLE hProcess)
{
    size_t c = 0;
    for (ULONG_PTR ulValue = 4; ulValue < 0x10000; ulValue += 4) {
        HANDLE hDuplicate = nullptr;
        if (!DuplicateHandle(hProcess, reinterpret_cast<HANDLE>(ulValue), GetCurrentProcess(), &hDuplicate, 0, FALSE, DUPLICATE_SAME_ACCESS)) // NOLINT(performance-no-int-to-ptr): every candidate handle value is tried
            continue;
        CHandle duplicate(hDuplicate);
        ULONG ulServer = 0;
        if (GetFileType(hDuplicate) == FILE_TYPE_PIPE && GetNamedPipeServerProcessId(hDuplicate, &ulServer)
            && ulServer == GetCurrentProcessId())
            ++c;
    }
    return c;
}

// The host starts a child of its own, inheriting its handles, at several moments after SetCBTHook:
// none holds an end of the partner's channel.
TEST_F(SentrikPartnerForce, ChildrenOfTheHostHoldNoEndOfTheChannel)
{
    wchar_t wszSystem[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectoryW(wszSystem, MAX_PATH));
    const std::wstring wszChild = std::wstring(wszSystem) + L"\\cmd.exe";
    const DWORD rgdwDelays[] = {0, 5, 10, 50};
    size_t cHolding = 0, cChildren = 0;
    for (int iRound = 0; iRound < 3; ++iRound) {
        for (DWORD dwDelay : rgdwDelays) {
            ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
            Sleep(dwDelay);
            STARTUPINFOW si = {};
            si.cb = sizeof(si);
            PROCESS_INFORMATION pi = {};
            std::wstring wszCommandLine = L"cmd.exe /c exit";
            ASSERT_TRUE(CreateProcessW(wszChild.c_str(), &wszCommandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                       nullptr, nullptr, &si, &pi));
            CHandle process(pi.hProcess), thread(pi.hThread);
            const size_t cEnds = ChannelEndsIn(process.Get());
            TerminateProcess(process.Get(), 0);
            ++cChildren;
            cHolding += cEnds ? 1 : 0;
            EXPECT_EQ(0u, cEnds) << "a child started " << dwDelay << " ms after SetCBTHook holds ends of the channel";
            ASSERT_EQ(1, m_library.ClearCBTHook());
        }
    }
    std::printf("%u of %u children started 0 to 50 ms after SetCBTHook held an end of the channel\n",
                static_cast<unsigned>(cHolding), static_cast<unsigned>(cChildren));
}

// A partner started by hand for this process with a pipe that this process serves, as the library
// would, but with a shared address that names nothing: it refuses before it hooks anything, and
// the host's own partner goes on serving.
TEST_F(SentrikPartnerForce, APartnerWithABadSharedAddressHooksNothing)
{
    const DWORD dwPartner = HookAndWaitForPartner(m_listener.Window());
    ASSERT_NE(0u, dwPartner);
    CHandle partner(OpenProcess(SYNCHRONIZE, FALSE, dwPartner));
    ASSERT_TRUE(partner);

    const std::wstring wszPipe = std::wstring(SENTRIK_PARTNER_PIPE_PREFIX) + std::to_wstring(GetCurrentProcessId()) + L"-0123456789ABCDEF";
    CFile pipe(CreateNamedPipeW(wszPipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE, 1,
                                4096, 4096, 0, nullptr));
    ASSERT_TRUE(pipe) << "CreateNamedPipe failed: error " << GetLastError();
    CChildProcess impostor;
    std::string szError, szOutput;
    // The host's own partner program, so that both share one x64 library.
    const std::wstring wszDll = m_folder.DllPath();
    const std::wstring wszPartner = wszDll.substr(0, wszDll.rfind(L'\\')) + L"\\x64\\SentrikPartner.exe";
    ASSERT_TRUE(impostor.Start(wszPartner,
                               {L"--listener", HexW(m_listener.Window()), L"--host",
                                std::to_wstring(GetCurrentProcessId()), L"--shared", L"0x1000", L"--pipe", wszPipe},
                               &szError))
        << szError;
    DWORD dwExitCode = STILL_ACTIVE;
    ASSERT_TRUE(impostor.ReadToExit(kPartnerTimeoutMs, &szOutput, &dwExitCode)) << "the partner did not end";
    EXPECT_EQ(static_cast<DWORD>(SENTRIK_PARTNER_EXIT_BAD_ARGUMENTS), dwExitCode);

    Sleep(300); // the host's partner would have seen a hook or listener taken from it by now
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(partner.Get(), 0)) << "the host's partner ended";
    NOTICETALLY tally = DriveSixtyFourBitWindowsFor(m_listener);
    ASSERT_GT(tally.cActivations, 0u);
    EXPECT_EQ(tally.cActivations, tally.cNoticed) << "the host's listener: one notice per activation expected";
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

} // namespace
