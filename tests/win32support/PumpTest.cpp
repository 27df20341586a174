// The one message pump: it stops when done, stops on time, and hands WM_QUIT on to the thread's loop.
#include <gtest/gtest.h>

#include "win32/Holder.h"
#include "win32/Pump.h"

namespace {

const UINT c_uMsgDone = WM_APP + 7;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == c_uMsgDone)
        ++*reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

class PumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window.Reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
        ASSERT_TRUE(m_window);
        SetWindowLongPtrW(m_window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_cDone));
        SetWindowLongPtrW(m_window.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
    }

    COwnedWindow m_window;
    int m_cDone = 0;
};

TEST_F(PumpTest, DispatchesAndStopsOnceDone)
{
    SetTimer(m_window.Get(), 1, 100, nullptr);
    PostMessageW(m_window.Get(), c_uMsgDone, 0, 0);
    DWORD dwStart = GetTickCount();
    EXPECT_TRUE(PumpUntil(5000, [&] { return m_cDone == 1; }));
    EXPECT_LT(GetTickCount() - dwStart, 1000u) << "the pump went on after it was done";
    KillTimer(m_window.Get(), 1);
}

TEST_F(PumpTest, StopsOnTime)
{
    int cAsked = 0;
    DWORD dwStart = GetTickCount();
    EXPECT_FALSE(PumpUntil(300, [&] { return ++cAsked < 0; }));
    DWORD dwElapsed = GetTickCount() - dwStart;
    EXPECT_GE(dwElapsed, 300u) << "stopped early";
    EXPECT_LT(dwElapsed, 1500u) << "stopped late";
    EXPECT_GT(cAsked, 1) << "done was asked once only";

    dwStart = GetTickCount();
    PumpFor(200);
    dwElapsed = GetTickCount() - dwStart;
    EXPECT_GE(dwElapsed, 200u);
    EXPECT_LT(dwElapsed, 1500u);
}

TEST_F(PumpTest, ZeroDispatchesWhatIsQueued)
{
    PostMessageW(m_window.Get(), c_uMsgDone, 0, 0);
    PostMessageW(m_window.Get(), c_uMsgDone, 0, 0);
    PumpFor(0);
    EXPECT_EQ(2, m_cDone);
}

TEST_F(PumpTest, QuitEndsThePumpAndIsPostedAgain)
{
    PostQuitMessage(42);
    DWORD dwStart = GetTickCount();
    EXPECT_FALSE(PumpUntil(3000, [] { return false; }));
    EXPECT_LT(GetTickCount() - dwStart, 1000u) << "WM_QUIT did not end the pump";
    MSG msg = {};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was swallowed";
    EXPECT_EQ(42u, msg.wParam);
}

} // namespace
