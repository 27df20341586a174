// The hook set by this process, watching the windows of a second process (the window driver)
// as it activates them by mouse and by keyboard and moves them.
#include "ChildProcess.h"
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
};

struct LIVESTEP
{
    const char *pszStep;
    int iNoticed;      // a driver window that must be among the notices, or -1
    int iSilent;       // a driver window that must be in none of them, or -1
    int nActivation;   // how the driver saw the window activated (WA_*), or -1 for a move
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
        m_hhook = m_library.SetCBTHook(m_listener.Window());
        ASSERT_NE(nullptr, m_hhook) << "SetCBTHook failed";
        m_fHooked = true;
        ASSERT_TRUE(m_driver.Start(WindowDriverPath(), {}, &szError)) << szError;
        std::string szLine;
        while (m_driver.ReadLine(kStartTimeoutMs, &szLine) && szLine != "ready")
        {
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
        if (m_fHooked)
        {
            EXPECT_EQ(1, m_library.ClearCBTHook());
        }
        m_driver.WriteLine("quit");
    }

    void Follow(int iChosen)
    {
        ASSERT_EQ(1, m_library.SetMostRecentWindow(m_windows[iChosen]));
        m_listener.TakeNotices();  // the driver's start-up, before the steps
    }

    STEPREPLY Step(const std::string &szStep)
    {
        STEPREPLY reply = {};
        if (m_driver.WriteLine(szStep) && m_driver.ReadLine(kStepTimeoutMs, &reply.szLine))
            reply.fOk = reply.szLine.rfind("ok " + szStep + " ", 0) == 0;
        reply.notices = NoticesAbout(m_listener.TakeNotices(kSettleMs), m_windows);
        return reply;
    }

    void RunSteps(const std::vector<LIVESTEP> &steps)
    {
        for (const LIVESTEP &step : steps)
        {
            SCOPED_TRACE(step.pszStep);
            STEPREPLY reply = Step(step.pszStep);
            ASSERT_TRUE(reply.fOk) << "driver said: " << reply.szLine;
            if (step.nActivation >= 0)
            {
                EXPECT_NE(std::string::npos, reply.szLine.find(" wa=" + std::to_string(step.nActivation)))
                    << "the driver saw another kind of activation: " << reply.szLine;
            }
            if (step.iNoticed >= 0)
            {
                EXPECT_GE(CountFor(reply.notices, m_windows[step.iNoticed]), 1u)
                    << "no notice about driver window " << step.iNoticed;
            }
            if (step.iSilent >= 0)
            {
                EXPECT_EQ(0u, CountFor(reply.notices, m_windows[step.iSilent]))
                    << "notices about driver window " << step.iSilent;
            }
            for (const NOTICE &notice : reply.notices)
            {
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
    HHOOK m_hhook = nullptr;
    bool m_fHooked = false;
    size_t m_cNotices = 0;
};

// Window 1 is never the chosen one, so a notice about it can only come from its activation.
TEST_F(SentrikLive, ActivationsAndTheChosenWindowsMovesArrive)
{
    Follow(0);
    RunSteps({
        { "click:1", 1, -1, WA_CLICKACTIVE },
        { "key:0", 0, -1, WA_ACTIVE },
        { "key:1", 1, -1, WA_ACTIVE },
        { "click:0", 0, -1, WA_CLICKACTIVE },
        { "move:0", 0, 1, -1 },
        { "move:1", -1, 1, -1 },
        { "size:0", 0, 1, -1 },
        { "size:1", -1, 1, -1 },
    });
    std::printf("notices about the driver's windows: %u\n", static_cast<unsigned>(m_cNotices));
}

TEST_F(SentrikLive, ChosenWindowCanChangeWhileHooked)
{
    Follow(0);
    RunSteps({ { "move:0", 0, 1, -1 } });
    ASSERT_EQ(1, m_library.SetMostRecentWindow(m_windows[1]));
    RunSteps({
        { "move:0", -1, 0, -1 },
        { "move:1", 1, 0, -1 },
    });
    ASSERT_EQ(1, m_library.SetMostRecentWindow(nullptr));
    RunSteps({
        { "move:0", -1, 0, -1 },
        { "move:1", -1, 1, -1 },
    });
}

TEST_F(SentrikLive, NothingArrivesAfterClear)
{
    Follow(0);
    RunSteps({ { "move:0", 0, 1, -1 } });  // the hook is live in the driver before it is cleared
    ASSERT_EQ(1, m_library.ClearCBTHook());
    m_fHooked = false;
    m_cNotices = 0;
    RunSteps({
        { "click:1", -1, 1, WA_CLICKACTIVE },
        { "key:0", -1, 0, WA_ACTIVE },
        { "move:0", -1, 0, -1 },
        { "size:0", -1, 0, -1 },
    });
    EXPECT_EQ(0u, m_cNotices);
    EXPECT_FALSE(UnhookWindowsHookEx(m_hhook)) << "the hook outlived ClearCBTHook";
}

}  // namespace
