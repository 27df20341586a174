// The hook set by this process, watching the windows of a second process (the window driver)
// as it activates them by mouse and by keyboard and moves them.
#include "win32/Process.h"
#include "DriverSession.h"
#include "Listener.h"
#include "SentrikLibrary.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const DWORD kStartTimeoutMs = 60000;
const DWORD kStepTimeoutMs = 15000;
const DWORD kSettleMs = 100;

struct STEPREPLY
{
    bool fOk;
    std::string szLine;
    std::vector<NOTICE> notices;  // about the driver's windows, while the step ran
    std::vector<int> activations; // per driver window, as the driver counted them since its last answer
    std::vector<int> posChanged;
};

struct LIVESTEP
{
    const char* pszStep;
    int iNoticed;    // a driver window that must be among the notices, or -1
    int iSilent;     // a driver window that must be in none of them, or -1
    int nActivation; // how the driver saw the window activated (WA_*), or -1 for a move
};

class SentrikLive : public ::testing::Test
{
protected:
    // The hook is set before the driver starts: under Wine a thread that was already running
    // when a global hook was set did not call it until input reached the thread, so a run
    // that began with a move went unseen.
    void SetUp() override
    {
        std::string szError;
        ASSERT_TRUE(m_library.Load(&szError)) << szError;
        ASSERT_TRUE(m_listener.Create());
        for (int i = 0; i < m_cSetHook; ++i) {
            m_hhookEarlier = m_hhook;
            m_hhook = m_library.SetCBTHook(m_listener.Window());
            ASSERT_NE(nullptr, m_hhook) << "SetCBTHook call " << i + 1 << " failed";
            m_fHooked = true;
        }
        ASSERT_TRUE(m_driver.Start(WindowDriverPath(), {}, &szError)) << szError;
        std::string szLine;
        while (m_driver.ReadLine(kStartTimeoutMs, &szLine) && szLine != "ready") {
            unsigned long ulHandle = 0;
            int i = 0;
            ASSERT_EQ(2, std::sscanf(szLine.c_str(), "window %d 0x%lx", &i, &ulHandle)) << "driver said: " << szLine;
            m_windows.push_back(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ulHandle)));
        }
        ASSERT_EQ("ready", szLine) << "the window driver did not start";
        ASSERT_EQ(2u, m_windows.size());
    }

    void TearDown() override
    {
        if (m_fHooked) {
            EXPECT_EQ(1, m_library.ClearCBTHook());
        }
        m_driver.WriteLine("quit");
    }

    void Follow(int iChosen)
    {
        ASSERT_EQ(1, m_library.SetMostRecentWindow(m_windows[iChosen]));
        m_listener.TakeNotices(); // the driver's start-up, before the steps
    }

    STEPREPLY Step(const std::string& szStep)
    {
        STEPREPLY reply = {};
        if (m_driver.WriteLine(szStep) && m_driver.ReadLine(kStepTimeoutMs, &reply.szLine))
            reply.fOk = reply.szLine.rfind("ok " + szStep + " ", 0) == 0;
        reply.notices = NoticesAbout(m_listener.TakeNotices(kSettleMs), m_windows);
        reply.activations = CountsIn(reply.szLine, "act");
        reply.posChanged = CountsIn(reply.szLine, "pos");
        return reply;
    }

    void RunSteps(const std::vector<LIVESTEP>& steps)
    {
        for (const LIVESTEP& step : steps) {
            SCOPED_TRACE(step.pszStep);
            STEPREPLY reply = Step(step.pszStep);
            ASSERT_TRUE(reply.fOk) << "driver said: " << reply.szLine;
            if (step.nActivation >= 0) {
                EXPECT_NE(std::string::npos, reply.szLine.find(" wa=" + std::to_string(step.nActivation)))
                    << "the driver saw another kind of activation: " << reply.szLine;
            }
            if (step.iNoticed >= 0) {
                EXPECT_GE(CountFor(reply.notices, m_windows[step.iNoticed]), 1u)
                    << "no notice about driver window " << step.iNoticed;
            }
            if (step.iSilent >= 0) {
                EXPECT_EQ(0u, CountFor(reply.notices, m_windows[step.iSilent]))
                    << "notices about driver window " << step.iSilent;
            }
            for (const NOTICE& notice : reply.notices) {
                EXPECT_EQ(0, notice.lParam);
                DWORD dwProcess = 0;
                GetWindowThreadProcessId(notice.hwnd, &dwProcess);
                EXPECT_EQ(m_driver.Id(), dwProcess);
            }
            m_cNotices += reply.notices.size();
        }
    }

    CSentrikLibrary m_library;
    CListener m_listener;
    CChildProcess m_driver;
    std::vector<HWND> m_windows;
    int m_cSetHook = 1;             // SetCBTHook calls before the driver starts
    HHOOK m_hhook = nullptr;        // what the last of them answered
    HHOOK m_hhookEarlier = nullptr; // and the one before
    bool m_fHooked = false;
    size_t m_cNotices = 0;
};

// Window 1 is never the chosen one, so a notice about it can only come from its activation.
TEST_F(SentrikLive, ActivationsAndTheChosenWindowsMovesArrive)
{
    Follow(0);
    RunSteps({
        {"click:1", 1, -1, WA_CLICKACTIVE},
        {"key:0", 0, -1, WA_ACTIVE},
        {"key:1", 1, -1, WA_ACTIVE},
        {"click:0", 0, -1, WA_CLICKACTIVE},
        {"move:0", 0, 1, -1},
        {"move:1", -1, 1, -1},
        {"size:0", 0, 1, -1},
        {"size:1", -1, 1, -1},
    });
    std::printf("notices about the driver's windows: %u\n", static_cast<unsigned>(m_cNotices));
}

TEST_F(SentrikLive, ChosenWindowCanChangeWhileHooked)
{
    Follow(0);
    RunSteps({{"move:0", 0, 1, -1}});
    ASSERT_EQ(1, m_library.SetMostRecentWindow(m_windows[1]));
    RunSteps({
        {"move:0", -1, 0, -1},
        {"move:1", 1, 0, -1},
    });
    ASSERT_EQ(1, m_library.SetMostRecentWindow(nullptr));
    RunSteps({
        {"move:0", -1, 0, -1},
        {"move:1", -1, 1, -1},
    });
}

TEST_F(SentrikLive, NothingArrivesAfterClear)
{
    Follow(0);
    RunSteps({{"move:0", 0, 1, -1}}); // the hook is live in the driver before it is cleared
    ASSERT_EQ(1, m_library.ClearCBTHook());
    m_fHooked = false;
    m_cNotices = 0;
    RunSteps({
        {"click:1", -1, 1, WA_CLICKACTIVE},
        {"key:0", -1, 0, WA_ACTIVE},
        {"move:0", -1, 0, -1},
        {"size:0", -1, 0, -1},
    });
    EXPECT_EQ(0u, m_cNotices);
    EXPECT_FALSE(UnhookWindowsHookEx(m_hhook)) << "the hook outlived ClearCBTHook";
}

// The host sets the hook a second time, as a host that restarts its listening would.
class SentrikLiveSetTwice : public SentrikLive
{
protected:
    SentrikLiveSetTwice() { m_cSetHook = 2; }

    // The steps' notices about each window against what the driver saw: every activation of a
    // window and every move of the chosen one is one notice. The first and last steps only wait,
    // so that what happened around the start and the end is counted on both sides or on neither.
    void ExpectOneNoticeEach(const std::vector<std::string>& steps, int iChosen)
    {
        std::vector<size_t> cNoticed(m_windows.size()), cExpected(m_windows.size());
        for (size_t iStep = 0; iStep < steps.size(); ++iStep) {
            SCOPED_TRACE(steps[iStep]);
            STEPREPLY reply = Step(steps[iStep]);
            ASSERT_TRUE(reply.fOk) << "driver said: " << reply.szLine;
            ASSERT_EQ(m_windows.size(), reply.activations.size()) << "driver said: " << reply.szLine;
            ASSERT_EQ(m_windows.size(), reply.posChanged.size()) << "driver said: " << reply.szLine;
            if (iStep == 0)
                continue;
            for (size_t i = 0; i < m_windows.size(); ++i) {
                cNoticed[i] += CountFor(reply.notices, m_windows[i]);
                cExpected[i] += reply.activations[i] + (static_cast<int>(i) == iChosen ? reply.posChanged[i] : 0);
            }
        }
        for (size_t i = 0; i < m_windows.size(); ++i) {
            EXPECT_EQ(cExpected[i], cNoticed[i]) << "driver window " << i << ": expected " << cExpected[i]
                                                 << " notices (one per activation" << (static_cast<int>(i) == iChosen ? " and move" : "")
                                                 << "), seen " << cNoticed[i];
            std::printf("driver window %u: %u notices for %u messages\n", static_cast<unsigned>(i),
                        static_cast<unsigned>(cNoticed[i]), static_cast<unsigned>(cExpected[i]));
        }
    }
};

TEST_F(SentrikLiveSetTwice, EachActivationAndMoveIsNoticedOnce)
{
    ASSERT_NE(nullptr, m_hhookEarlier);
    Follow(0);
    ExpectOneNoticeEach({"wait:300", "click:1", "key:0", "move:0", "size:0", "click:1", "move:1", "key:0", "wait:300"}, 0);
}

TEST_F(SentrikLiveSetTwice, OneClearLeavesNoHookInstalled)
{
    Follow(0);
    RunSteps({{"move:0", 0, 1, -1}});
    ASSERT_EQ(1, m_library.ClearCBTHook());
    m_fHooked = false;

    // With the listener written back, any hook of the library still installed would post again.
    volatile SHAREDVIEW* pShared = m_library.Shared();
    ASSERT_NE(nullptr, pShared);
    pShared->hwndListener = m_listener.Window();
    m_cNotices = 0;
    RunSteps({
        {"click:1", -1, 1, WA_CLICKACTIVE},
        {"key:0", -1, 0, WA_ACTIVE},
        {"move:0", -1, 0, -1},
    });
    pShared->hwndListener = nullptr;
    EXPECT_EQ(0u, m_cNotices) << "notices arrived after ClearCBTHook";
    EXPECT_FALSE(UnhookWindowsHookEx(m_hhook)) << "the second hook outlived ClearCBTHook";
    EXPECT_FALSE(UnhookWindowsHookEx(m_hhookEarlier)) << "the first hook outlived ClearCBTHook";
}

} // namespace
