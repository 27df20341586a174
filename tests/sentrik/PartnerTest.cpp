// The 64-bit partner's life as a 32-bit host on 64-bit Windows drives the library: started once
// by SetCBTHook, found where the installer puts it, ended by ClearCBTHook, by the listener's end
// and by the host's end.
#include "win32/Process.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "SentrikLibrary.h"
#include "win32/ImportPatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const DWORD kPartnerEndTimeoutMs = 10000;
const DWORD kPartnerStartTimeoutMs = 10000;
// Long enough for a partner that should not have been started to show up.
const DWORD kNoPartnerSettleMs = 500;

class SentrikPartner : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_listener.Create()); }

    void Load(bool fWithPartner)
    {
        std::string szError;
        ASSERT_TRUE(m_folder.CreateInTemp(fWithPartner, &szError)) << szError;
        ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;
    }

    // The one partner this process started, opened so that its end can be waited for.
    bool OpenOnlyPartner(CHandle* pProcess, PARTNERPROCESS* pPartner)
    {
        std::vector<PARTNERPROCESS> partners = WaitForPartnersOf(GetCurrentProcessId(), 1, kPartnerStartTimeoutMs);
        EXPECT_EQ(1u, partners.size()) << "partners started by this process";
        if (partners.size() != 1)
            return false;
        *pPartner = partners[0];
        pProcess->Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, partners[0].dwId));
        return static_cast<bool>(*pProcess);
    }

    CPartnerFolder m_folder;
    CSentrikLibrary m_library;
    CListener m_listener;
};

TEST_F(SentrikPartner, SecondSetCBTHookKeepsTheOnePartnerAndClearEndsIt)
{
    Load(true);
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    CHandle process;
    PARTNERPROCESS partner = {};
    ASSERT_TRUE(OpenOnlyPartner(&process, &partner));

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    Sleep(kNoPartnerSettleMs);
    std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
    ASSERT_EQ(1u, partners.size()) << "a second SetCBTHook started another partner";
    EXPECT_EQ(partner.dwId, partners[0].dwId) << "the first partner was replaced";

    EXPECT_EQ(1, m_library.ClearCBTHook());
    // ClearCBTHook returns once the partner is gone, so that no notice of its hook follows.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), 0)) << "the partner outlived ClearCBTHook";
    DWORD dwExitCode = STILL_ACTIVE;
    GetExitCodeProcess(process.Get(), &dwExitCode);
    EXPECT_EQ(0u, dwExitCode);
}

TEST_F(SentrikPartner, WithoutThePartnerProgramNothingIsStarted)
{
    Load(false);
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    Sleep(kNoPartnerSettleMs);
    EXPECT_TRUE(PartnersStartedBy(GetCurrentProcessId()).empty());
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

TEST_F(SentrikPartner, EndsWhenTheListenerWindowIsDestroyed)
{
    Load(true);
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    CHandle process;
    PARTNERPROCESS partner = {};
    ASSERT_TRUE(OpenOnlyPartner(&process, &partner));

    m_listener = CListener(); // the listener goes; this process lives on
    long msEnd = WaitForEnd(process.Get(), kPartnerEndTimeoutMs);
    EXPECT_GE(msEnd, 0) << "the partner outlived its listener by " << kPartnerEndTimeoutMs << " ms";
    std::printf("the partner ended %ld ms after its listener was destroyed\n", msEnd);
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

TEST_F(SentrikPartner, EndsWhenItsHostIsKilled)
{
    CPartnerFolder folder;
    std::string szError, szLine;
    ASSERT_TRUE(folder.CreateInTemp(true, &szError)) << szError;
    CChildProcess host;
    ASSERT_TRUE(host.Start(SentrikMonitor32Path(), {L"--dll", folder.DllPath(), L"--seconds", L"120"}, &szError))
        << szError;
    while (host.ReadLine(60000, &szLine) && szLine.rfind("hooked with ", 0) != 0)
        ;
    ASSERT_EQ(0u, szLine.rfind("hooked with ", 0)) << "the host did not set its hook: " << szLine;

    // A partner that serves: under Wine, a host killed while it is still creating the partner's
    // process can leave that process half made.
    ASSERT_TRUE(WaitForPartnerHooked(host.Id(), kPartnerStartTimeoutMs)) << "the host's partner did not set its hook";
    std::vector<PARTNERPROCESS> partners = PartnersStartedBy(host.Id());
    ASSERT_EQ(1u, partners.size()) << "partners started by the host";
    CHandle partner(OpenProcess(SYNCHRONIZE, FALSE, partners[0].dwId));
    ASSERT_TRUE(partner);
    CHandle hostProcess(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, host.Id()));
    ASSERT_TRUE(hostProcess);
    ASSERT_TRUE(TerminateProcess(hostProcess.Get(), 9));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hostProcess.Get(), 10000));

    long msEnd = WaitForEnd(partner.Get(), kPartnerEndTimeoutMs);
    EXPECT_GE(msEnd, 0) << "the partner outlived its killed host by " << kPartnerEndTimeoutMs << " ms";
    std::printf("the partner ended %ld ms after its host was killed\n", msEnd);
}

struct FOLDERCASE
{
    const char* pszName;
    const wchar_t* wszSuffix32; // appended to the 32-bit program folder, where the library lies
    const wchar_t* wszSuffix64; // appended to the 64-bit program folder, where the partner lies
    bool fStarted;
};

// Installed, the 32-bit files lie under the 32-bit program folder and the partner under the
// 64-bit one, in the folder of the same name. A folder whose name only begins with the 32-bit
// program folder's is another folder: read as a subfolder it would map to a partner elsewhere.
const FOLDERCASE kFolderCases[] = {
    {"SameFolderUnderTheSixtyFourBitOne", L"\\SentrikPartnerTest", L"\\SentrikPartnerTest", true},
    {"NestedFolder", L"\\SentrikPartnerTest\\Nested", L"\\SentrikPartnerTest\\Nested", true},
    {"FolderNamedLikeTheProgramFolderAndMore", L"Extra\\SentrikPartnerTest", L"Extra\\SentrikPartnerTest", false},
};

class SentrikPartnerFolder : public SentrikPartner, public ::testing::WithParamInterface<FOLDERCASE>
{
};

TEST_P(SentrikPartnerFolder, IsFoundOnlyInTheTwinOfTheLibrarysFolder)
{
    const std::wstring wszProgramFiles86 = EnvironmentFolder(L"ProgramFiles(x86)");
    const std::wstring wszProgramFiles64 = EnvironmentFolder(L"ProgramW6432");
    ASSERT_FALSE(wszProgramFiles86.empty() || wszProgramFiles64.empty()) << "no 64-bit program folders";
    const std::wstring wszProcess = L" " + std::to_wstring(GetCurrentProcessId());
    const std::wstring wszFolder32 = wszProgramFiles86 + GetParam().wszSuffix32 + wszProcess;
    const std::wstring wszFolder64 = wszProgramFiles64 + GetParam().wszSuffix64 + wszProcess;
    std::string szError;
    ASSERT_TRUE(m_folder.Create(wszFolder32, wszFolder64, &szError)) << szError;
    ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    std::vector<PARTNERPROCESS> partners = GetParam().fStarted
                                               ? WaitForPartnersOf(GetCurrentProcessId(), 1, kPartnerStartTimeoutMs)
                                               : (Sleep(kNoPartnerSettleMs), PartnersStartedBy(GetCurrentProcessId()));
    const std::wstring wszPartner = wszFolder64 + L"\\SentrikPartner.exe";
    if (GetParam().fStarted) {
        ASSERT_EQ(1u, partners.size()) << "partners started for " << Utf8(m_folder.DllPath());
        EXPECT_EQ(0, lstrcmpiW(wszPartner.c_str(), partners[0].wszImage.c_str()))
            << "expected " << Utf8(wszPartner) << ", started " << Utf8(partners[0].wszImage);
    } else {
        EXPECT_TRUE(partners.empty()) << "started " << (partners.empty() ? "" : Utf8(partners[0].wszImage))
                                      << " for " << Utf8(m_folder.DllPath());
    }
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikPartnerFolder, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FOLDERCASE>& info) { return std::string(info.param.pszName); });

// Each cycle starts a partner that may not have set its hook yet when ClearCBTHook comes.
TEST_F(SentrikPartner, SetAndClearInALoopLeaveNoPartnerBehind)
{
    Load(true);
    const int kCycles = 20;
    for (int i = 0; i < kCycles; ++i) {
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window())) << "cycle " << i;
        if (i % 2) {
            EXPECT_EQ(1, m_library.SetMostRecentWindow(m_listener.Window()));
        }
        if (i % 4 == 3) {
            // This time the partner has set its hook before ClearCBTHook.
            EXPECT_TRUE(WaitForPartnerHooked(GetCurrentProcessId(), kPartnerStartTimeoutMs)) << "cycle " << i;
        }
        ASSERT_EQ(1, m_library.ClearCBTHook()) << "cycle " << i;
        // A partner still being started when ClearCBTHook came must not show up afterwards either.
        EXPECT_TRUE(WaitForPartnersOf(GetCurrentProcessId(), 1, 200).empty())
            << "a partner outlived ClearCBTHook in cycle " << i;
    }
    EXPECT_TRUE(WaitForNoPartnersOf(GetCurrentProcessId(), 2000));
}

struct ARGUMENTSCASE
{
    const char* pszName;
    std::vector<std::wstring> args; // "HOST" stands for this process's id, "LISTENER" for the listener
};

const ARGUMENTSCASE kMalformedArguments[] = {
    {"NegativeHost", {L"--listener", L"LISTENER", L"--host", L"-1", L"--shared", L"0x1000"}},
    {"BlankThenNegativeHost", {L"--listener", L"LISTENER", L"--host", L" -1", L"--shared", L"0x1000"}},
    {"SignedHost", {L"--listener", L"LISTENER", L"--host", L"+HOST", L"--shared", L"0x1000"}},
    {"ZeroHost", {L"--listener", L"LISTENER", L"--host", L"0", L"--shared", L"0x1000"}},
    {"HostBeyond32Bits", {L"--listener", L"LISTENER", L"--host", L"4294967296", L"--shared", L"0x1000"}},
    {"HostWithTrailingText", {L"--listener", L"LISTENER", L"--host", L"HOSTx", L"--shared", L"0x1000"}},
    {"NegativeListener", {L"--listener", L"-0x10", L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"ListenerWithoutPrefix", {L"--listener", L"10", L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"ListenerPrefixOnly", {L"--listener", L"0x", L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"ListenerBeyond32Bits", {L"--listener", L"0x100000000", L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"NullListener", {L"--listener", L"0x0", L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"NoListener", {L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"NoShared", {L"--listener", L"LISTENER", L"--host", L"HOST"}},
    {"HostTwice", {L"--listener", L"LISTENER", L"--host", L"HOST", L"--host", L"HOST", L"--shared", L"0x1000"}},
    {"ValueMissing", {L"--listener", L"LISTENER", L"--shared", L"0x1000", L"--host"}},
    {"UnknownOption", {L"--listener", L"LISTENER", L"--host", L"HOST", L"--shared", L"0x1000", L"--x", L"1"}},
};

class SentrikPartnerArguments : public SentrikPartner, public ::testing::WithParamInterface<ARGUMENTSCASE>
{
};

// Started by this process, without a channel: the arguments are read before anything else, so
// only they can make it refuse.
TEST_P(SentrikPartnerArguments, AreRefusedBeforeAnythingIsHooked)
{
    wchar_t wszListener[16];
    wsprintfW(wszListener, L"0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_listener.Window())));
    std::vector<std::wstring> args;
    for (std::wstring wszArg : GetParam().args) {
        for (const auto& replacement : {std::make_pair(std::wstring(L"HOST"), std::to_wstring(GetCurrentProcessId())),
                                        std::make_pair(std::wstring(L"LISTENER"), std::wstring(wszListener))}) {
            size_t ich = wszArg.find(replacement.first);
            if (ich != std::wstring::npos)
                wszArg.replace(ich, replacement.first.size(), replacement.second);
        }
        args.push_back(wszArg);
    }
    CChildProcess partner;
    std::string szError, szOutput;
    ASSERT_TRUE(partner.Start(Partner64Path(), args, &szError)) << szError;
    DWORD dwExitCode = STILL_ACTIVE;
    ASSERT_TRUE(partner.ReadToExit(kPartnerEndTimeoutMs, &szOutput, &dwExitCode)) << "the partner did not end";
    EXPECT_EQ(2u, dwExitCode) << "expected the exit code for bad arguments";
}

INSTANTIATE_TEST_SUITE_P(Malformed, SentrikPartnerArguments, ::testing::ValuesIn(kMalformedArguments),
                         [](const ::testing::TestParamInfo<ARGUMENTSCASE>& info) { return std::string(info.param.pszName); });

// What the system says about its machine, as the library asks it through GetProcAddress.
struct MACHINECASE
{
    const char* pszName;
    bool fHasIsWow64Process2; // Windows 10 and later
    USHORT usProcessMachine;  // IMAGE_FILE_MACHINE_UNKNOWN: not under WOW64
    USHORT usNativeMachine;
    int nGuestSupport; // IsWow64GuestMachineSupported: -1 missing, else what it answers for AMD64
    bool fPartner;
    // GetMachineTypeAttributes (Windows 11) for AMD64: -1 missing, -2 failing, else its attributes
    // (1 user mode, 2 kernel mode, 4 WOW64 container); where it answers, its answer counts.
    int nAttributes = -1;
};

const MACHINECASE kMachineCases[] = {
    {"X64Windows10", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_AMD64, 1, true},
    {"X64WindowsBefore10", false, 0, 0, -1, true},
    {"Arm64Windows11", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_ARM64, 1, true},
    {"Arm64Windows10", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_ARM64, 0, false},
    {"Arm64Windows10WithoutGuestQuery", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_ARM64, -1, false},
    {"ThirtyTwoBitWindows", true, IMAGE_FILE_MACHINE_UNKNOWN, IMAGE_FILE_MACHINE_I386, -1, false},
    {"X64Windows11", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_AMD64, 1, true, 3},
    {"Arm64AttributesSayX64GuestQuerySaysNo", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_ARM64, 0, true, 1},
    {"Arm64AttributesSayNoX64GuestQuerySaysYes", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_ARM64, 1, false, 4},
    {"Arm64AttributesFailGuestQuerySaysYes", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_ARM64, 1, true, -2},
    {"X64AttributesSayNoX64", true, IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_AMD64, -1, false, 0},
};

const MACHINECASE* s_pMachine;
USHORT s_usGuestAskedFor;
USHORT s_usAttributesAskedFor;
FARPROC(WINAPI* s_pfnRealGetProcAddress)
(HMODULE, LPCSTR);

BOOL WINAPI FakeIsWow64Process2(HANDLE, USHORT* pusProcess, USHORT* pusNative)
{
    *pusProcess = s_pMachine->usProcessMachine;
    *pusNative = s_pMachine->usNativeMachine;
    return TRUE;
}

HRESULT WINAPI FakeIsWow64GuestMachineSupported(USHORT usMachine, BOOL* pfSupported)
{
    s_usGuestAskedFor = usMachine;
    *pfSupported = usMachine == IMAGE_FILE_MACHINE_AMD64 && s_pMachine->nGuestSupport == 1;
    return S_OK;
}

HRESULT WINAPI FakeGetMachineTypeAttributes(USHORT usMachine, int* pnAttributes)
{
    s_usAttributesAskedFor = usMachine;
    if (s_pMachine->nAttributes < 0)
        return E_NOTIMPL;
    *pnAttributes = usMachine == IMAGE_FILE_MACHINE_AMD64 ? s_pMachine->nAttributes : 0;
    return S_OK;
}

FARPROC WINAPI FakeGetProcAddress(HMODULE hmod, LPCSTR pszName)
{
    const bool fByName = reinterpret_cast<ULONG_PTR>(pszName) > 0xFFFF;
    if (fByName && lstrcmpA(pszName, "IsWow64Process2") == 0)
        return s_pMachine->fHasIsWow64Process2 ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeIsWow64Process2)) : nullptr;
    if (fByName && lstrcmpA(pszName, "GetMachineTypeAttributes") == 0)
        return s_pMachine->nAttributes != -1 ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeGetMachineTypeAttributes)) : nullptr;
    if (fByName && lstrcmpA(pszName, "IsWow64GuestMachineSupported") == 0)
        return s_pMachine->nGuestSupport >= 0 ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FakeIsWow64GuestMachineSupported)) : nullptr;
    return s_pfnRealGetProcAddress(hmod, pszName);
}

class SentrikPartnerMachine : public SentrikPartner, public ::testing::WithParamInterface<MACHINECASE>
{
};

// The partner is x64 code: only a machine that runs x64 code gets one.
TEST_P(SentrikPartnerMachine, StartsOnlyWhereX64CodeRuns)
{
    Load(true);
    s_pMachine = &GetParam();
    s_usGuestAskedFor = 0;
    s_usAttributesAskedFor = 0;
    CImportPatch patch(m_library.Module(), "GetProcAddress", reinterpret_cast<void*>(&FakeGetProcAddress));
    ASSERT_TRUE(patch.Applied()) << "the library does not import GetProcAddress";
    s_pfnRealGetProcAddress = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(patch.Original());

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    const size_t cPartners = GetParam().fPartner ? WaitForPartnersOf(GetCurrentProcessId(), 1, kPartnerStartTimeoutMs).size()
                                                 : (Sleep(kNoPartnerSettleMs), PartnersStartedBy(GetCurrentProcessId()).size());
    EXPECT_EQ(GetParam().fPartner ? 1u : 0u, cPartners) << "partners started";
    if (GetParam().nGuestSupport >= 0 && GetParam().usNativeMachine == IMAGE_FILE_MACHINE_ARM64 && GetParam().nAttributes < 0) {
        EXPECT_EQ(IMAGE_FILE_MACHINE_AMD64, s_usGuestAskedFor) << "the guest machine asked about";
    }
    if (GetParam().nAttributes != -1 && GetParam().usProcessMachine != IMAGE_FILE_MACHINE_UNKNOWN) {
        EXPECT_EQ(IMAGE_FILE_MACHINE_AMD64, s_usAttributesAskedFor) << "the machine whose attributes were asked for";
    }
    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_TRUE(PartnersStartedBy(GetCurrentProcessId()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikPartnerMachine, ::testing::ValuesIn(kMachineCases),
                         [](const ::testing::TestParamInfo<MACHINECASE>& info) { return std::string(info.param.pszName); });

// Started by hand (here through the command interpreter) for a host that its partner serves
// already: it is not the host's, and sets no second hook.
TEST_F(SentrikPartner, ASecondPartnerStartedByHandIsRefused)
{
    Load(true);
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    CHandle process;
    PARTNERPROCESS partner = {};
    ASSERT_TRUE(OpenOnlyPartner(&process, &partner));

    wchar_t wszListener[16], wszShared[16];
    wsprintfW(wszListener, L"0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_listener.Window())));
    wsprintfW(wszShared, L"0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(m_library.Shared())));
    wchar_t wszSystem[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectoryW(wszSystem, MAX_PATH));
    CChildProcess shell;
    std::string szError, szOutput;
    ASSERT_TRUE(shell.Start(std::wstring(wszSystem) + L"\\cmd.exe",
                            {L"/c", Partner64Path(), L"--listener", wszListener, L"--host",
                             std::to_wstring(GetCurrentProcessId()), L"--shared", wszShared},
                            &szError))
        << szError;
    DWORD dwExitCode = STILL_ACTIVE;
    ASSERT_TRUE(shell.ReadToExit(kPartnerEndTimeoutMs, &szOutput, &dwExitCode)) << "the second partner did not end";
    EXPECT_EQ(3u, dwExitCode) << "expected the exit code of a partner its host did not start; said: " << szOutput;
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(process.Get(), 0)) << "the first partner ended";
    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), 0)) << "the first partner outlived ClearCBTHook";
}

// The single-listener rule across hosts of one library: the second host's listener replaces the
// first's, and the first host's ClearCBTHook clears it; a partner that serves nobody ends.
TEST_F(SentrikPartner, TwoHostsTheFirstClearsAndNoPartnerIsLeft)
{
    Load(true);
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    CHandle first;
    PARTNERPROCESS partner = {};
    ASSERT_TRUE(OpenOnlyPartner(&first, &partner));

    CChildProcess host;
    std::string szError, szLine;
    ASSERT_TRUE(host.Start(SentrikMonitor32Path(), {L"--dll", m_folder.DllPath(), L"--seconds", L"120"}, &szError))
        << szError;
    while (host.ReadLine(60000, &szLine) && szLine.rfind("hooked with ", 0) != 0)
        ;
    ASSERT_EQ(0u, szLine.rfind("hooked with ", 0)) << "the second host did not set its hook: " << szLine;
    std::vector<PARTNERPROCESS> partners = WaitForPartnersOf(host.Id(), 1, kPartnerStartTimeoutMs);
    ASSERT_EQ(1u, partners.size()) << "partners started by the second host";
    CHandle second(OpenProcess(SYNCHRONIZE, FALSE, partners[0].dwId));
    ASSERT_TRUE(second);

    long msFirst = WaitForEnd(first.Get(), kPartnerEndTimeoutMs);
    EXPECT_GE(msFirst, 0) << "the first host's partner serves a listener that was replaced";
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(second.Get(), 0)) << "the second host's partner ended";

    EXPECT_EQ(1, m_library.ClearCBTHook());
    long msSecond = WaitForEnd(second.Get(), kPartnerEndTimeoutMs);
    EXPECT_GE(msSecond, 0) << "the second host's partner outlived the listener the first host cleared";
    std::printf(
        "the first partner ended %ld ms after the second host's SetCBTHook, the second %ld ms after the "
        "first host's ClearCBTHook\n",
        msFirst, msSecond);
    EXPECT_TRUE(PartnersStartedBy(GetCurrentProcessId()).empty());
    EXPECT_TRUE(PartnersStartedBy(host.Id()).empty());
}

} // namespace
