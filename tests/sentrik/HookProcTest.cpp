// The hook procedure called with returning-message records of our making, from inside a real
// hook chain on this thread, so that what it passes on reaches the next hook where we see it.
#include "Listener.h"
#include "SentrikLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum EWINDOW {
    WND_NONE,
    WND_CHOSEN,
    WND_OTHER,
};

struct HOOKCASE
{
    const char* pszName;
    int nCode;
    UINT message;
    WPARAM wParamMessage;
    EWINDOW window;     // the window in the record
    EWINDOW mostRecent; // given to SetMostRecentWindow
    bool fNotice;
};

const HOOKCASE kCases[] = {
    {"ActivatePosts", HC_ACTION, WM_ACTIVATE, WA_ACTIVE, WND_OTHER, WND_CHOSEN, true},
    {"ClickActivatePosts", HC_ACTION, WM_ACTIVATE, WA_CLICKACTIVE, WND_OTHER, WND_CHOSEN, true},
    {"ActivateMinimizedPosts", HC_ACTION, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, TRUE), WND_CHOSEN, WND_NONE, true},
    {"InactivePostsNothing", HC_ACTION, WM_ACTIVATE, WA_INACTIVE, WND_CHOSEN, WND_CHOSEN, false},
    {"InactiveMinimizedPostsNothing", HC_ACTION, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, TRUE), WND_OTHER, WND_NONE,
     false},
    {"MostRecentMovedPosts", HC_ACTION, WM_WINDOWPOSCHANGED, 0, WND_CHOSEN, WND_CHOSEN, true},
    {"OtherMovedPostsNothing", HC_ACTION, WM_WINDOWPOSCHANGED, 0, WND_OTHER, WND_CHOSEN, false},
    {"MovedWithNoMostRecentPostsNothing", HC_ACTION, WM_WINDOWPOSCHANGED, 0, WND_CHOSEN, WND_NONE, false},
    {"ZeroWindowMatchesNoMostRecent", HC_ACTION, WM_WINDOWPOSCHANGED, 0, WND_NONE, WND_NONE, false},
    {"PosChangingPostsNothing", HC_ACTION, WM_WINDOWPOSCHANGING, 0, WND_CHOSEN, WND_CHOSEN, false},
    {"ActivateAppPostsNothing", HC_ACTION, WM_ACTIVATEAPP, TRUE, WND_CHOSEN, WND_CHOSEN, false},
    {"PositiveCodePassedOn", 1, WM_ACTIVATE, WA_ACTIVE, WND_OTHER, WND_CHOSEN, false},
    {"NegativeCodePassedOn", -1, WM_ACTIVATE, WA_CLICKACTIVE, WND_OTHER, WND_CHOSEN, false},
    {"NegativeCodeMovePassedOn", -1, WM_WINDOWPOSCHANGED, 0, WND_CHOSEN, WND_CHOSEN, false},
};

const LRESULT kNextHookResult = 0x1EE7;
const WPARAM kOuterWParam = 0x5A5A;

struct CHAINCALL
{
    bool fSeen;
    int nCode;
    WPARAM wParam;
    LPARAM lParam;
};

// A hook procedure has no context argument; the probe is reachable from both of ours.
struct PROBE
{
    HOOKPROC pfnSentrik;
    HWND hwndTrigger;
    int nCode;
    CWPRETSTRUCT cwp;
    bool fArmed;
    bool fInSentrik;
    LRESULT lResult;
    CHAINCALL next;
};
PROBE g_probe;

// Called first: stands in for the system and calls the library's procedure with the case.
LRESULT CALLBACK TrampolineProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* pcwp = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (nCode != HC_ACTION || !g_probe.fArmed || pcwp->hwnd != g_probe.hwndTrigger || pcwp->message != WM_NULL)
        return CallNextHookEx(nullptr, nCode, wParam, lParam);
    g_probe.fArmed = false;
    g_probe.fInSentrik = true;
    g_probe.lResult = g_probe.pfnSentrik(g_probe.nCode, kOuterWParam, reinterpret_cast<LPARAM>(&g_probe.cwp));
    g_probe.fInSentrik = false;
    return 0;
}

// Next in the chain: records what the library passed on.
LRESULT CALLBACK NextProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (!g_probe.fInSentrik)
        return CallNextHookEx(nullptr, nCode, wParam, lParam);
    g_probe.next = {true, nCode, wParam, lParam};
    return kNextHookResult;
}

class SentrikHookChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string szError;
        ASSERT_TRUE(m_library.LoadPrivateCopy(&szError)) << szError;
        ASSERT_TRUE(m_listener.Create());
        for (COwnedWindow* pWindow : {&m_chosen, &m_other, &m_trigger}) {
            pWindow->Reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           GetModuleHandleW(nullptr), nullptr));
            ASSERT_TRUE(*pWindow);
        }
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
        // Installed last, called first.
        m_next.Reset(SetWindowsHookExW(WH_CALLWNDPROCRET, NextProc, nullptr, GetCurrentThreadId()));
        m_trampoline.Reset(SetWindowsHookExW(WH_CALLWNDPROCRET, TrampolineProc, nullptr, GetCurrentThreadId()));
        ASSERT_TRUE(m_next && m_trampoline);
    }

    void TearDown() override
    {
        m_trampoline.Reset();
        m_next.Reset();
        if (m_library.ClearCBTHook) {
            EXPECT_EQ(1, m_library.ClearCBTHook());
        }
    }

    HWND WindowOf(EWINDOW window) const
    {
        if (window == WND_CHOSEN)
            return m_chosen.Get();
        if (window == WND_OTHER)
            return m_other.Get();
        return nullptr;
    }

    void CallThroughChain(const HOOKCASE& hc)
    {
        g_probe = PROBE();
        g_probe.pfnSentrik = m_library.CallWndRetProc;
        g_probe.hwndTrigger = m_trigger.Get();
        g_probe.nCode = hc.nCode;
        g_probe.cwp.lResult = 0;
        g_probe.cwp.lParam = 0;
        g_probe.cwp.wParam = hc.wParamMessage;
        g_probe.cwp.message = hc.message;
        g_probe.cwp.hwnd = WindowOf(hc.window);
        g_probe.fArmed = true;
        SendMessageW(m_trigger.Get(), WM_NULL, 0, 0);
    }

    CSentrikLibrary m_library;
    CListener m_listener;
    COwnedWindow m_chosen, m_other, m_trigger;
    CHook m_next, m_trampoline;
};

class SentrikHookProc : public SentrikHookChain, public ::testing::WithParamInterface<HOOKCASE>
{
};

TEST_P(SentrikHookProc, PostsWhenDueAndPassesTheCallOn)
{
    const HOOKCASE& hc = GetParam();
    ASSERT_EQ(1, m_library.SetMostRecentWindow(WindowOf(hc.mostRecent)));

    CallThroughChain(hc);

    ASSERT_FALSE(g_probe.fArmed) << "the trampoline hook was never called";
    ASSERT_TRUE(g_probe.next.fSeen) << "the call was not passed on to the next hook";
    EXPECT_EQ(hc.nCode, g_probe.next.nCode);
    EXPECT_EQ(kOuterWParam, g_probe.next.wParam);
    EXPECT_EQ(reinterpret_cast<LPARAM>(&g_probe.cwp), g_probe.next.lParam);
    EXPECT_EQ(kNextHookResult, g_probe.lResult) << "the next hook's result was not returned";

    std::vector<NOTICE> notices =
        NoticesAbout(m_listener.TakeNotices(), {m_chosen.Get(), m_other.Get(), m_trigger.Get(), nullptr});
    if (!hc.fNotice) {
        EXPECT_TRUE(notices.empty()) << notices.size() << " notice(s) posted, first about "
                                     << static_cast<void*>(notices.empty() ? nullptr : notices[0].hwnd);
        return;
    }
    ASSERT_EQ(1u, notices.size()) << "expected one notice";
    EXPECT_EQ(WindowOf(hc.window), notices[0].hwnd);
    EXPECT_EQ(0, notices[0].lParam);
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikHookProc, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HOOKCASE>& info) { return std::string(info.param.pszName); });

// A post to no window would land in the queue of whichever thread ran the hook.
TEST_F(SentrikHookChain, WithoutListenerNothingIsPostedAnywhere)
{
    ASSERT_EQ(1, m_library.SetMostRecentWindow(m_chosen.Get()));
    ASSERT_EQ(1, m_library.ClearCBTHook());
    for (UINT message : {WM_ACTIVATE, WM_WINDOWPOSCHANGED}) {
        CallThroughChain({"", HC_ACTION, message, WA_ACTIVE, WND_CHOSEN, WND_CHOSEN, false});
        EXPECT_TRUE(g_probe.next.fSeen) << "message " << message << " was not passed on";
    }
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), kNoticeMessage, kNoticeMessage, PM_REMOVE))
        << "a notice about " << reinterpret_cast<void*>(msg.wParam) << " was posted to this thread";
}

} // namespace
