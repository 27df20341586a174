// The 64-bit partner's life as a 32-bit host on 64-bit Windows drives the library: started once
// by SetCBTHook, found where the installer puts it, ended by ClearCBTHook, by the listener's end
// and by the host's end.
#include "ChildProcess.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "SentrikLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const DWORD kPartnerEndTimeoutMs = 10000;

std::wstring EnvironmentFolder(const wchar_t* wszName)
{
    wchar_t wsz[MAX_PATH] = {};
    DWORD cch = GetEnvironmentVariableW(wszName, wsz, MAX_PATH);
    return cch && cch < MAX_PATH ? std::wstring(wsz, cch) : std::wstring();
}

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
        std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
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
    EXPECT_NE(nullptr, FindPartnerWindow(GetCurrentProcessId())) << "the partner has no window for this host";

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
    ASSERT_EQ(1u, partners.size()) << "a second SetCBTHook started another partner";
    EXPECT_EQ(partner.dwId, partners[0].dwId) << "the first partner was replaced";

    EXPECT_EQ(1, m_library.ClearCBTHook());
    // ClearCBTHook returns once the partner is gone, so that no notice of its hook follows.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), 0)) << "the partner outlived ClearCBTHook";
    EXPECT_EQ(nullptr, FindPartnerWindow(GetCurrentProcessId()));
    DWORD dwExitCode = STILL_ACTIVE;
    GetExitCodeProcess(process.Get(), &dwExitCode);
    EXPECT_EQ(0u, dwExitCode);
}

TEST_F(SentrikPartner, WithoutThePartnerProgramNothingIsStarted)
{
    Load(false);
    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    EXPECT_TRUE(PartnersStartedBy(GetCurrentProcessId()).empty());
    EXPECT_EQ(nullptr, FindPartnerWindow(GetCurrentProcessId()));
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

// Installed, the 32-bit files lie under the 32-bit program folder and the partner under the
// 64-bit one, in the folder of the same name.
TEST_F(SentrikPartner, IsFoundInTheSixtyFourBitProgramFolder)
{
    const std::wstring wszProgramFiles86 = EnvironmentFolder(L"ProgramFiles(x86)");
    const std::wstring wszProgramFiles64 = EnvironmentFolder(L"ProgramW6432");
    ASSERT_FALSE(wszProgramFiles86.empty() || wszProgramFiles64.empty()) << "no 64-bit program folders";
    const std::wstring wszName = L"\\SentrikPartnerTest " + std::to_wstring(GetCurrentProcessId());
    std::string szError;
    ASSERT_TRUE(m_folder.Create(wszProgramFiles86 + wszName, wszProgramFiles64 + wszName, &szError)) << szError;
    ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    std::vector<PARTNERPROCESS> partners = PartnersStartedBy(GetCurrentProcessId());
    ASSERT_EQ(1u, partners.size()) << "partners started from " << Utf8(m_folder.DllPath());
    const std::wstring wszExpected = wszProgramFiles64 + wszName + L"\\SentrikPartner.exe";
    EXPECT_EQ(0, lstrcmpiW(wszExpected.c_str(), partners[0].wszImage.c_str()))
        << "expected " << Utf8(wszExpected) << ", started " << Utf8(partners[0].wszImage);
    EXPECT_EQ(1, m_library.ClearCBTHook());
}

} // namespace
