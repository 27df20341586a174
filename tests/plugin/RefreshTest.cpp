// The Reply visibility refresh: what the current media decides, and what failures leave alone.
#include "PluginHarness.h"

#include <vector>

#include "win32/ImportPatch.h"

namespace {

class RefreshTest : public PluginHarness
{
};

enum class Before { BothHidden,
                    BothShown };

struct RefreshCase
{
    const char* pszName;
    Before before;
    FakeAnswer answerMedia;
    FakeAnswer answerURL;
    int iFile; // 0 marked, 1 unmarked, 2 missing, 3 a stream address
    bool bReplyAfter;
    bool bPrintAfter;
    int cURLReads;
};

const RefreshCase c_refreshCases[] = {
    {"marked file", Before::BothHidden, FakeAnswer::Value, FakeAnswer::Value, 0, true, false, 1},
    {"marked file, Print was shown", Before::BothShown, FakeAnswer::Value, FakeAnswer::Value, 0, true, false, 1},
    {"unmarked file", Before::BothShown, FakeAnswer::Value, FakeAnswer::Value, 1, false, false, 1},
    {"missing file", Before::BothShown, FakeAnswer::Value, FakeAnswer::Value, 2, false, false, 1},
    {"stream address", Before::BothShown, FakeAnswer::Value, FakeAnswer::Value, 3, false, false, 1},
    {"no current media", Before::BothShown, FakeAnswer::Empty, FakeAnswer::Value, 0, true, true, 0},
    {"no current media, hidden", Before::BothHidden, FakeAnswer::Empty, FakeAnswer::Value, 0, false, false, 0},
    {"current media query fails", Before::BothShown, FakeAnswer::Failure, FakeAnswer::Value, 0, true, true, 0},
    {"URL query fails", Before::BothShown, FakeAnswer::Value, FakeAnswer::Failure, 0, false, false, 1},
    {"URL is null", Before::BothShown, FakeAnswer::Value, FakeAnswer::Empty, 0, false, false, 1},
};

std::wstring FileOfCase(int iFile, const std::wstring& strMarked, const std::wstring& strUnmarked,
                        const std::wstring& strDir)
{
    switch (iFile) {
    case 0:
        return strMarked;
    case 1:
        return strUnmarked;
    case 2:
        return strDir + L"\\missing.bin";
    default:
        return L"http://example.invalid/stream.wmv";
    }
}

TEST_F(RefreshTest, EventRefreshFollowsTheCurrentMedia)
{
    ASSERT_EQ(Attach(m_core), S_OK);
    ASSERT_NE(CreatePane(), nullptr);
    for (const RefreshCase& c : c_refreshCases) {
        m_media.sourceURL.value = FileOfCase(c.iFile, m_strMarked, m_strUnmarked, m_dir.Path());
        m_media.sourceURL.answer = FakeAnswer::Value;
        m_core.answerCurrentMedia = FakeAnswer::Value;
        const int nShow = c.before == Before::BothShown ? SW_SHOW : SW_HIDE;
        // Settle the counter with a refresh of a plain state first, so that the case's own
        // refresh is the next counted event.
        ASSERT_NE(FireUntilRefresh(m_core), 0) << c.pszName;
        ::ShowWindow(Reply(), nShow);
        ::ShowWindow(Print(), nShow);
        m_core.answerCurrentMedia = c.answerMedia;
        m_media.sourceURL.answer = c.answerURL;
        int cURLBefore = m_media.sourceURL.cCalls;

        ASSERT_EQ(FireUntilRefresh(m_core), 4) << c.pszName;
        EXPECT_EQ(IsShown(Reply()), c.bReplyAfter) << c.pszName << ": Reply";
        EXPECT_EQ(IsShown(Print()), c.bPrintAfter) << c.pszName << ": Print";
        EXPECT_EQ(m_media.sourceURL.cCalls - cURLBefore, c.cURLReads) << c.pszName << ": URL reads";
        EXPECT_EQ(m_media.RefCount(), 0) << c.pszName << ": the media was not released";
    }
    m_core.answerCurrentMedia = FakeAnswer::Value;
    m_media.sourceURL.answer = FakeAnswer::Value;
}

TEST_F(RefreshTest, CreateRefreshesOnceWhenAttached)
{
    m_media.sourceURL.value = m_strMarked;
    ASSERT_EQ(Attach(m_core), S_OK);
    ASSERT_NE(FireUntilRefresh(m_core), 0);
    int cBefore = m_core.cGetCurrentMedia;

    ASSERT_NE(CreatePane(), nullptr);
    EXPECT_EQ(m_core.cGetCurrentMedia, cBefore + 1) << "Create did not refresh exactly once";
    EXPECT_TRUE(IsShown(Reply())) << "Create did not show Reply for a marked current file";
    EXPECT_FALSE(IsShown(Print()));
    EXPECT_EQ(m_media.RefCount(), 0);

    // Create's refresh did not move the counter: three skipped events, then a refresh.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(m_core.cGetCurrentMedia, cBefore + 1) << "Create's refresh moved the item-change counter";
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(m_core.cGetCurrentMedia, cBefore + 2);
}

TEST_F(RefreshTest, CreateFollowsEachCase)
{
    ASSERT_EQ(Attach(m_core), S_OK);
    for (const RefreshCase& c : c_refreshCases) {
        m_media.sourceURL.value = FileOfCase(c.iFile, m_strMarked, m_strUnmarked, m_dir.Path());
        m_core.answerCurrentMedia = c.answerMedia;
        m_media.sourceURL.answer = c.answerURL;
        HWND hwndPane = nullptr;
        ASSERT_EQ(Plugin()->Create(m_window.Handle(), &hwndPane), S_OK) << c.pszName;
        bool bReplyExpected = c.bReplyAfter && c.answerMedia == FakeAnswer::Value;
        EXPECT_EQ(IsShown(::GetDlgItem(hwndPane, kReplyId)), bReplyExpected) << c.pszName;
        EXPECT_FALSE(IsShown(::GetDlgItem(hwndPane, kPrintId))) << c.pszName;
        EXPECT_EQ(Plugin()->Destroy(), S_OK);
    }
    m_core.answerCurrentMedia = FakeAnswer::Value;
    m_media.sourceURL.answer = FakeAnswer::Value;
}

TEST_F(RefreshTest, CreateWithoutACoreLeavesBothHidden)
{
    ASSERT_NE(CreatePane(), nullptr);
    EXPECT_FALSE(IsShown(Reply()));
    EXPECT_FALSE(IsShown(Print()));
    EXPECT_EQ(m_core.cGetCurrentMedia, 0);
}

// Every window the plug-in DLL shows or hides through its import of ShowWindow.
std::vector<HWND> g_shownWindows;
void* g_pfnShowWindow = nullptr;

BOOL WINAPI RecordShowWindow(HWND hwnd, int nCmdShow)
{
    g_shownWindows.push_back(hwnd);
    return reinterpret_cast<decltype(&::ShowWindow)>(g_pfnShowWindow)(hwnd, nCmdShow);
}

// The buttons die with the pane: a refresh after Destroy must not touch their handles, which
// could by then name another window of the process.
TEST_F(RefreshTest, RefreshAfterDestroyTouchesNoButtonOfTheOldPane)
{
    m_media.sourceURL.value = m_strMarked;
    ASSERT_EQ(Attach(m_core), S_OK);
    ASSERT_NE(CreatePane(), nullptr);
    const HWND hwndReply = Reply(), hwndPrint = Print();
    ASSERT_TRUE(::IsWindow(hwndReply) && ::IsWindow(hwndPrint));
    ASSERT_EQ(Plugin()->Destroy(), S_OK);
    ASSERT_FALSE(::IsWindow(hwndReply)) << "the Reply button outlived its pane";

    CImportPatch patch(SharedLibrary().Module(), "ShowWindow", reinterpret_cast<void*>(&RecordShowWindow));
    ASSERT_TRUE(patch.Applied()) << "the plug-in DLL imports no ShowWindow";
    g_pfnShowWindow = patch.Original();
    g_shownWindows.clear();
    ASSERT_NE(FireUntilRefresh(m_core), 0) << "no refresh came";
    for (HWND hwnd : g_shownWindows) {
        EXPECT_NE(hwnd, hwndReply) << "the refresh after Destroy showed or hid the dead Reply button";
        EXPECT_NE(hwnd, hwndPrint) << "the refresh after Destroy showed or hid the dead Print button";
    }
}

} // namespace
