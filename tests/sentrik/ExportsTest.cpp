// The library's export table and each export, called the way a host calls them.
#include "Listener.h"
#include "SentrikLibrary.h"
#include "win32/ImportPatch.h"
#include "win32/PeImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The platform compiler's decorations differ by bitness; the C names do not.
#ifdef _WIN64
const char kConstructorName[] = "??0CSentrik@@QEAA@XZ";
const char kAssignmentName[] = "??4CSentrik@@QEAAAEAV0@AEBV0@@Z";
#define SAMPLE_THISCALL
#else
const char kConstructorName[] = "??0CSentrik@@QAE@XZ";
const char kAssignmentName[] = "??4CSentrik@@QAEAAV0@ABV0@@Z";
#define SAMPLE_THISCALL __thiscall
#endif

const std::vector<std::string> kExpectedExports = {
    kConstructorName,
    kAssignmentName,
    kCallWndRetProcName,
    "?fnSentrik@@YAHXZ",
    "?nSentrik@@3HA",
    "ClearCBTHook",
    "SetCBTHook",
    "SetMostRecentWindow",
};

struct CSAMPLE
{
    int nGuard;
};
typedef CSAMPLE*(SAMPLE_THISCALL* PFNCONSTRUCT)(CSAMPLE*);
typedef CSAMPLE*(SAMPLE_THISCALL* PFNASSIGN)(CSAMPLE*, const CSAMPLE*);

LRESULT CALLBACK PassOnProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

std::vector<std::string> SortedExportNames(HMODULE hmod)
{
    std::vector<std::string> names = ExportNames(hmod);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string sz;
    for (const std::string& name : names)
        sz += "  " + name + "\n";
    return sz;
}

class SentrikExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string szError;
        ASSERT_TRUE(m_library.LoadPrivateCopy(&szError)) << szError;
        ASSERT_TRUE(m_listener.Create());
    }

    CSentrikLibrary m_library;
    CListener m_listener;
};

TEST_F(SentrikExports, TableHoldsExactlyTheNamesHostsLinkAgainst)
{
    std::vector<std::string> names = SortedExportNames(m_library.Module());
    EXPECT_EQ(kExpectedExports, names) << "expected:\n"
                                       << Joined(kExpectedExports) << "seen:\n"
                                       << Joined(names);
}

TEST_F(SentrikExports, EachNameResolvesInsideTheImage)
{
    const BYTE* pbBase = reinterpret_cast<const BYTE*>(m_library.Module());
    const DWORD cbImage = ImageSize(m_library.Module());
    for (const std::string& name : kExpectedExports) {
        const BYTE* pb = reinterpret_cast<const BYTE*>(m_library.Export(name.c_str()));
        EXPECT_TRUE(pb >= pbBase && pb < pbBase + cbImage)
            << name << " resolved to " << static_cast<const void*>(pb) << ", outside the image at "
            << static_cast<const void*>(pbBase);
    }
}

TEST_F(SentrikExports, SampleFunctionAnswers42)
{
    PFNFNSENTRIK pfn = m_library.ExportAs<PFNFNSENTRIK>("?fnSentrik@@YAHXZ");
    ASSERT_NE(nullptr, pfn);
    EXPECT_EQ(42, pfn());
}

TEST_F(SentrikExports, SampleVariableIsZero)
{
    const int* pn = reinterpret_cast<const int*>(m_library.Export("?nSentrik@@3HA"));
    ASSERT_NE(nullptr, pn);
    EXPECT_EQ(0, *pn);
}

TEST_F(SentrikExports, SampleConstructorReturnsTheObjectUntouched)
{
    PFNCONSTRUCT pfn = m_library.ExportAs<PFNCONSTRUCT>(kConstructorName);
    ASSERT_NE(nullptr, pfn);
    CSAMPLE sample = {0x5EA7};
    EXPECT_EQ(&sample, pfn(&sample));
    EXPECT_EQ(0x5EA7, sample.nGuard);
}

TEST_F(SentrikExports, SampleAssignmentReturnsTheTargetAndCopiesNothing)
{
    PFNASSIGN pfn = m_library.ExportAs<PFNASSIGN>(kAssignmentName);
    ASSERT_NE(nullptr, pfn);
    CSAMPLE target = {1}, source = {2};
    EXPECT_EQ(&target, pfn(&target, &source));
    EXPECT_EQ(1, target.nGuard);
    EXPECT_EQ(2, source.nGuard);
}

TEST_F(SentrikExports, SharedSectionIsReadWriteSharedAndZeroAtLoad)
{
    const IMAGE_SECTION_HEADER* pSection = m_library.SharedSectionHeader();
    ASSERT_NE(nullptr, pSection) << "no .Sentrik section in the loaded image";
    const DWORD dwWanted = IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_SHARED;
    EXPECT_EQ(dwWanted, pSection->Characteristics & dwWanted) << std::hex << "characteristics 0x"
                                                              << pSection->Characteristics;
    EXPECT_GE(pSection->Misc.VirtualSize, 3 * sizeof(HANDLE));

    volatile SHAREDVIEW* pShared = m_library.Shared();
    ASSERT_NE(nullptr, pShared);
    EXPECT_EQ(nullptr, pShared->hwndListener);
    EXPECT_EQ(nullptr, pShared->hwndMostRecent);
    EXPECT_EQ(nullptr, pShared->hhook);
}

TEST_F(SentrikExports, SharedFieldsAreListenerMostRecentAndHookInThatOrder)
{
    volatile SHAREDVIEW* pShared = m_library.Shared();
    ASSERT_NE(nullptr, pShared);

    HHOOK hhook = m_library.SetCBTHook(m_listener.Window());
    ASSERT_NE(nullptr, hhook) << "SetCBTHook failed";
    EXPECT_EQ(m_listener.Window(), pShared->hwndListener);
    EXPECT_EQ(hhook, pShared->hhook);
    EXPECT_EQ(nullptr, pShared->hwndMostRecent);

    HWND hwndChosen = GetDesktopWindow();
    EXPECT_EQ(1, m_library.SetMostRecentWindow(hwndChosen));
    EXPECT_EQ(hwndChosen, pShared->hwndMostRecent);
    EXPECT_EQ(1, m_library.SetMostRecentWindow(nullptr));
    EXPECT_EQ(nullptr, pShared->hwndMostRecent);

    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_EQ(nullptr, pShared->hwndListener);
}

TEST_F(SentrikExports, ClearWithoutSetAnswersOne)
{
    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_EQ(nullptr, m_library.Shared()->hwndListener);
}

TEST_F(SentrikExports, ClearRemovesTheHookItSet)
{
    HHOOK hhook = m_library.SetCBTHook(m_listener.Window());
    ASSERT_NE(nullptr, hhook);
    ASSERT_EQ(1, m_library.ClearCBTHook());
    EXPECT_FALSE(UnhookWindowsHookEx(hhook)) << "the hook was still installed after ClearCBTHook";
}

TEST_F(SentrikExports, SecondSetReplacesTheFirstHook)
{
    HHOOK hhookFirst = m_library.SetCBTHook(m_listener.Window());
    ASSERT_NE(nullptr, hhookFirst);
    HHOOK hhookSecond = m_library.SetCBTHook(m_listener.Window());
    ASSERT_NE(nullptr, hhookSecond);
    EXPECT_EQ(hhookSecond, m_library.Shared()->hhook);
    ASSERT_EQ(1, m_library.ClearCBTHook());
    EXPECT_FALSE(UnhookWindowsHookEx(hhookSecond)) << "the second hook was still installed after ClearCBTHook";
    EXPECT_FALSE(UnhookWindowsHookEx(hhookFirst)) << "the first hook was still installed after ClearCBTHook";
}

// A handle left behind after the removal could later name another program's hook.
TEST_F(SentrikExports, SecondClearAnswersOneAndLeavesOtherHooksAlone)
{
    HHOOK hhook = m_library.SetCBTHook(m_listener.Window());
    ASSERT_NE(nullptr, hhook);
    ASSERT_EQ(1, m_library.ClearCBTHook());
    EXPECT_EQ(nullptr, m_library.Shared()->hhook) << "the removed hook's handle was kept";

    HHOOK hhookOther = SetWindowsHookExW(WH_CALLWNDPROCRET, PassOnProc, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hhookOther);
    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_TRUE(UnhookWindowsHookEx(hhookOther)) << "the second ClearCBTHook removed a hook it did not set";
}

TEST_F(SentrikExports, FailedRemovalAnswersZeroAndStillClearsTheListener)
{
    HHOOK hhook = m_library.SetCBTHook(m_listener.Window());
    ASSERT_NE(nullptr, hhook);
    ASSERT_TRUE(UnhookWindowsHookEx(hhook)); // the host removed it behind the library's back

    EXPECT_EQ(0, m_library.ClearCBTHook());
    EXPECT_EQ(nullptr, m_library.Shared()->hwndListener);
}

struct FILTERCALL
{
    HWND hwnd;
    UINT message;
    DWORD dwAction;
    void* pvChangeFilter;
};

std::vector<FILTERCALL> s_filterCalls;
FARPROC(WINAPI* s_pfnRealGetProcAddress)
(HMODULE, LPCSTR);
BOOL(WINAPI* s_pfnRealFilter)
(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);

BOOL WINAPI RecordFilter(HWND hwnd, UINT message, DWORD dwAction, PCHANGEFILTERSTRUCT pChangeFilter)
{
    s_filterCalls.push_back({hwnd, message, dwAction, pChangeFilter});
    return s_pfnRealFilter ? s_pfnRealFilter(hwnd, message, dwAction, pChangeFilter) : TRUE;
}

FARPROC WINAPI FilterRecordingGetProcAddress(HMODULE hmod, LPCSTR pszName)
{
    FARPROC pfn = s_pfnRealGetProcAddress(hmod, pszName);
    if (reinterpret_cast<ULONG_PTR>(pszName) <= 0xFFFF || lstrcmpA(pszName, "ChangeWindowMessageFilterEx") != 0)
        return pfn;
    s_pfnRealFilter = reinterpret_cast<BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT)>(reinterpret_cast<void (*)()>(pfn));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&RecordFilter));
}

// An elevated host's listener takes posts from normal processes only for the messages let
// through: the library lets through the notice and nothing else, and the notices still arrive.
TEST_F(SentrikExports, SetLetsOnlyTheNoticeThroughTheListenersMessageFilter)
{
    s_filterCalls.clear();
    CImportPatch patch(m_library.Module(), "GetProcAddress", reinterpret_cast<void*>(&FilterRecordingGetProcAddress));
    ASSERT_TRUE(patch.Applied()) << "the library does not import GetProcAddress";
    s_pfnRealGetProcAddress = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(patch.Original());

    ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
    ASSERT_EQ(1u, s_filterCalls.size()) << "ChangeWindowMessageFilterEx calls";
    EXPECT_EQ(m_listener.Window(), s_filterCalls[0].hwnd);
    EXPECT_EQ(0x402u, s_filterCalls[0].message);
    EXPECT_EQ(static_cast<DWORD>(MSGFLT_ALLOW), s_filterCalls[0].dwAction);
    EXPECT_EQ(nullptr, s_filterCalls[0].pvChangeFilter);

    // A sent WM_ACTIVATE returns through the hook on this thread.
    SendMessageW(m_listener.Window(), WM_ACTIVATE, WA_ACTIVE, 0);
    std::vector<NOTICE> notices = m_listener.TakeNotices();
    EXPECT_GE(CountFor(notices, m_listener.Window()), 1u) << "no notice about the activated window";
    EXPECT_EQ(1, m_library.ClearCBTHook());
    EXPECT_EQ(1u, s_filterCalls.size()) << "ClearCBTHook changed the filter";
}

} // namespace
