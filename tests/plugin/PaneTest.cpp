// Create and Destroy: the pane window, its two buttons, its painting.
#include "PluginHarness.h"

namespace {

class PaneTest : public PluginHarness
{
protected:
    static RECT RectIn(HWND hwnd, HWND hwndReference)
    {
        RECT rc = {};
        ::GetWindowRect(hwnd, &rc);
        ::MapWindowPoints(HWND_DESKTOP, hwndReference, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    static std::string TextOf(HWND hwnd)
    {
        char szText[256] = {};
        ::GetWindowTextA(hwnd, szText, sizeof(szText));
        return szText;
    }
    static std::string ClassOf(HWND hwnd)
    {
        char szClass[256] = {};
        ::GetClassNameA(hwnd, szClass, sizeof(szClass));
        return szClass;
    }
};

TEST_F(PaneTest, CreateBuildsThePaneAndTwoHiddenButtons)
{
    HWND hwndPane = CreatePane();
    ASSERT_NE(hwndPane, nullptr);
    EXPECT_TRUE(::IsWindow(hwndPane));
    EXPECT_EQ(::GetParent(hwndPane), m_window.Handle());
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(hwndPane, GWL_STYLE)), 0x56000000u);
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(hwndPane, GWL_EXSTYLE)), 0u);
    EXPECT_EQ(::GetDlgCtrlID(hwndPane), 0);
    EXPECT_EQ(TextOf(hwndPane), "Vistrel Plugin");
    RECT rcPane = RectIn(hwndPane, m_window.Handle());
    EXPECT_EQ(rcPane.left, 0);
    EXPECT_EQ(rcPane.top, 0);
    EXPECT_EQ(rcPane.right, 100);
    EXPECT_EQ(rcPane.bottom, 100);
    EXPECT_EQ(::GetWindow(hwndPane, GW_CHILD) != nullptr, true);

    struct Expected
    {
        int nID;
        const char* pszText;
        DWORD dwStyle;
        RECT rc;
    } const c_buttons[] = {
        {kReplyId, "Reply", 0x4000000B, {10, 10, 160, 118}},
        {kPrintId, "Print", 0x40000000, {125, 10, 225, 40}},
    };
    int cChildren = 0;
    for (HWND hwnd = ::GetWindow(hwndPane, GW_CHILD); hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT))
        ++cChildren;
    EXPECT_EQ(cChildren, 2) << "the pane should hold exactly the two buttons";

    for (const Expected& b : c_buttons) {
        HWND hwnd = ::GetDlgItem(hwndPane, b.nID);
        ASSERT_NE(hwnd, nullptr) << "no child with id " << b.nID;
        EXPECT_EQ(lstrcmpiA(ClassOf(hwnd).c_str(), "Button"), 0) << b.pszText << " has class " << ClassOf(hwnd);
        EXPECT_EQ(TextOf(hwnd), b.pszText);
        EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_STYLE)), b.dwStyle) << b.pszText;
        EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_EXSTYLE)), 0u) << b.pszText;
        EXPECT_FALSE(::IsWindowVisible(hwnd)) << b.pszText;
        RECT rc = RectIn(hwnd, hwndPane);
        EXPECT_EQ(rc.left, b.rc.left) << b.pszText;
        EXPECT_EQ(rc.top, b.rc.top) << b.pszText;
        EXPECT_EQ(rc.right, b.rc.right) << b.pszText;
        EXPECT_EQ(rc.bottom, b.rc.bottom) << b.pszText;
        EXPECT_EQ(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)), SharedLibrary().Module())
            << b.pszText << " was not created with the DLL's instance";
    }
}

TEST_F(PaneTest, ReplyIsAnImageButtonAndPrintIsPlain)
{
    HWND hwndPane = CreatePane();
    ASSERT_NE(hwndPane, nullptr);
    EXPECT_NE(::GetPropA(Reply(), "ImageButtonOriginalProc"), nullptr) << "Reply was not subclassed";
    EXPECT_NE(::GetPropA(hwndPane, "ImageButtonOriginalProc"), nullptr) << "the pane was not subclassed as parent";
    EXPECT_EQ(::GetPropA(Print(), "ImageButtonOriginalProc"), nullptr) << "Print is no image button";
}

TEST_F(PaneTest, ReplyBitmapResourcesAreTheButtonFaces)
{
    for (int nID : {111, 112}) {
        HBITMAP hbm = static_cast<HBITMAP>(
            ::LoadImageA(SharedLibrary().Module(), MAKEINTRESOURCEA(nID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(hbm, nullptr) << "bitmap " << nID << " is missing";
        BITMAP bm = {};
        ASSERT_NE(::GetObjectA(hbm, sizeof(bm), &bm), 0);
        EXPECT_EQ(bm.bmWidth, 150) << nID;
        EXPECT_EQ(bm.bmHeight, 108) << nID;
        EXPECT_EQ(bm.bmBitsPixel, 24) << nID;
        ::DeleteObject(hbm);
    }
}

TEST_F(PaneTest, PanePaintsBlackAndNeverErases)
{
    TestWindow shown(true); // pixels are read from the screen
    HWND hwndPane = nullptr;
    ASSERT_EQ(Plugin()->Create(shown.Handle(), &hwndPane), S_OK);
    ASSERT_TRUE(::IsWindowVisible(hwndPane));
    ::RedrawWindow(hwndPane, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(50);
    HDC hdc = ::GetDC(hwndPane);
    ASSERT_NE(hdc, nullptr);
    for (POINT pt : {POINT{0, 0}, POINT{50, 50}, POINT{99, 0}, POINT{0, 99}, POINT{99, 99}})
        EXPECT_EQ(::GetPixel(hdc, pt.x, pt.y), RGB(0, 0, 0)) << "pane pixel " << pt.x << "," << pt.y << " is not black";
    ::ReleaseDC(hwndPane, hdc);

    // WM_ERASEBKGND answers 1 and leaves what is in the DC alone.
    HDC hdcMem = ::CreateCompatibleDC(nullptr);
    HDC hdcScreen = ::GetDC(nullptr);
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, 100, 100);
    ::ReleaseDC(nullptr, hdcScreen);
    HGDIOBJ hOld = ::SelectObject(hdcMem, hbm);
    RECT rcAll = {0, 0, 100, 100};
    HBRUSH hbrRed = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(hdcMem, &rcAll, hbrRed);
    EXPECT_EQ(::SendMessageA(hwndPane, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdcMem), 0), 1);
    EXPECT_EQ(::GetPixel(hdcMem, 50, 50), RGB(255, 0, 0)) << "WM_ERASEBKGND painted";
    ::SelectObject(hdcMem, hOld);
    ::DeleteObject(hbrRed);
    ::DeleteObject(hbm);
    ::DeleteDC(hdcMem);
    EXPECT_EQ(Plugin()->Destroy(), S_OK);
}

TEST_F(PaneTest, DestroyRemovesTheWindowsOnceAndKeepsTheCore)
{
    ASSERT_EQ(Attach(m_core), S_OK);
    HWND hwndPane = CreatePane();
    ASSERT_NE(hwndPane, nullptr);
    HWND hwndReply = Reply();
    HWND hwndPrint = Print();
    EXPECT_EQ(Plugin()->Destroy(), S_OK);
    EXPECT_FALSE(::IsWindow(hwndPane));
    EXPECT_FALSE(::IsWindow(hwndReply));
    EXPECT_FALSE(::IsWindow(hwndPrint));
    EXPECT_EQ(Plugin()->Destroy(), E_UNEXPECTED) << "second Destroy";
    EXPECT_GE(m_core.RefCount(), 1) << "Destroy detached the core";
    EXPECT_EQ(m_core.eventPoint.cUnadvise, 0);

    // Events after Destroy touch no window of the dead pane and do not fail.
    m_media.sourceURL.value = m_strMarked;
    ASSERT_NE(FireUntilRefresh(m_core), 0);

    // A second pane can be made after the first is gone.
    HWND hwndSecond = nullptr;
    ASSERT_EQ(Plugin()->Create(m_window.Handle(), &hwndSecond), S_OK);
    EXPECT_TRUE(::IsWindow(hwndSecond));
    EXPECT_TRUE(IsShown(::GetDlgItem(hwndSecond, kReplyId)));
    EXPECT_EQ(Plugin()->Destroy(), S_OK);
    EXPECT_FALSE(::IsWindow(hwndSecond));
}

TEST_F(PaneTest, CreateWithANullOutPointerCreatesNothing)
{
    ASSERT_EQ(Attach(m_core), S_OK);
    EXPECT_EQ(Plugin()->Create(m_window.Handle(), nullptr), E_UNEXPECTED);
    EXPECT_EQ(::GetWindow(m_window.Handle(), GW_CHILD), nullptr) << "a window was created";
    EXPECT_EQ(m_core.cGetCurrentMedia, 0);
    EXPECT_EQ(Plugin()->Destroy(), E_UNEXPECTED);
}

// Refuses the creation of every child of one parent.
HWND g_hwndRefusingParent = nullptr;

LRESULT CALLBACK RefuseChildren(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND) {
        auto pcbt = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        if (pcbt->lpcs->hwndParent == g_hwndRefusingParent)
            return 1;
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST_F(PaneTest, AParentThatRefusesThePaneFailsCreate)
{
    ASSERT_EQ(Attach(m_core), S_OK);
    TestWindow deadParent(false);
    HWND hwndDead = deadParent.Handle();
    ::DestroyWindow(hwndDead);

    struct Case
    {
        const char* pszName;
        bool bHook;
        HWND hwndParent;
    } const c_cases[] = {
        {"creation refused for the parent", true, m_window.Handle()},
        {"parent handle of a destroyed window", false, hwndDead},
    };
    for (const Case& c : c_cases) {
        HHOOK hhook = nullptr;
        if (c.bHook) {
            g_hwndRefusingParent = c.hwndParent;
            hhook = ::SetWindowsHookExA(WH_CBT, RefuseChildren, nullptr, ::GetCurrentThreadId());
            ASSERT_NE(hhook, nullptr);
        }
        HWND hwndOut = reinterpret_cast<HWND>(0x1234);
        HRESULT hr = Plugin()->Create(c.hwndParent, &hwndOut);
        if (hhook)
            ::UnhookWindowsHookEx(hhook);
        g_hwndRefusingParent = nullptr;
        EXPECT_EQ(hr, E_FAIL) << c.pszName << ": seen " << HrText(hr);
        EXPECT_EQ(hwndOut, reinterpret_cast<HWND>(0x1234)) << c.pszName << ": the out window was written";
        EXPECT_EQ(Plugin()->Destroy(), E_UNEXPECTED) << c.pszName << ": a pane object was kept";
        MSG msg = {};
        EXPECT_EQ(Plugin()->TranslateAccelerator(&msg), E_UNEXPECTED) << c.pszName;
        EXPECT_EQ(m_core.cGetCurrentMedia, 0) << c.pszName << ": refreshed after a failed Create";
    }
    EXPECT_EQ(::GetWindow(m_window.Handle(), GW_CHILD), nullptr);
}

// Both handlers begin by asking the core for its media; a failing answer ends them there.
TEST_F(PaneTest, CommandsReachTheirHandlerByIdWhateverTheNotification)
{
    ASSERT_EQ(Attach(m_core), S_OK);
    HWND hwndPane = CreatePane();
    ASSERT_NE(hwndPane, nullptr);
    m_core.answerCurrentMedia = FakeAnswer::Failure;
    struct Case
    {
        WORD wID;
        WORD wCode;
        bool bHandled;
    } const c_cases[] = {
        {kReplyId, BN_CLICKED, true},
        {kReplyId, BN_DOUBLECLICKED, true},
        {kReplyId, 0x1234, true},
        {kPrintId, BN_CLICKED, true},
        {kPrintId, BN_SETFOCUS, true},
        {0, BN_CLICKED, false},
        {1999, BN_CLICKED, false},
        {2002, BN_CLICKED, false},
    };
    for (const Case& c : c_cases) {
        int cBefore = m_core.cGetCurrentMedia;
        LRESULT lResult = ::SendMessageA(hwndPane, WM_COMMAND, MAKEWPARAM(c.wID, c.wCode),
                                         reinterpret_cast<LPARAM>(c.wID == kReplyId ? Reply() : Print()));
        EXPECT_EQ(lResult, 0) << "id " << c.wID << " code " << c.wCode;
        EXPECT_EQ(m_core.cGetCurrentMedia - cBefore, c.bHandled ? 1 : 0)
            << "id " << c.wID << " code " << c.wCode << (c.bHandled ? " did not reach" : " reached") << " a handler";
    }
    m_core.answerCurrentMedia = FakeAnswer::Value;
}

TEST_F(PaneTest, PaneOutlivingItsParentStillDestroysCleanly)
{
    TestWindow parent;
    HWND hwndPane = nullptr;
    ASSERT_EQ(Plugin()->Create(parent.Handle(), &hwndPane), S_OK);
    ::DestroyWindow(parent.Handle());
    EXPECT_FALSE(::IsWindow(hwndPane));
    EXPECT_EQ(Plugin()->Destroy(), S_OK) << "the pane object still existed";
    EXPECT_EQ(Plugin()->Destroy(), E_UNEXPECTED);
}

} // namespace
