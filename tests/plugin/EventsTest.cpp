// The player's events: the process-wide item-change counter and the events that change nothing.
#include "PluginHarness.h"

namespace {

// Fires the player's events at the plug-in, mostly through the fake connection point, and reads
// the outcome from the fakes' call counters and the visibility of Reply and Print. The count of
// item changes belongs to the process, so it carries over from one instance to the next. SetUp
// therefore attaches the core, creates the pane and fires until a refresh, which leaves the count
// at 1 when a test begins. From there three events are skipped and the fourth refreshes.
class EventsTest : public PluginHarness
{
protected:
    void SetUp() override
    {
        PluginHarness::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be asked for here.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Attach(m_core), S_OK);
        ASSERT_NE(CreatePane(), nullptr);
        ASSERT_NE(FireUntilRefresh(m_core), 0) << "four CurrentItemChange events brought no refresh";
    }

    // Forces both buttons visible whatever the last refresh decided, so that a button found hidden
    // later was hidden by an event.
    void ShowBoth()
    {
        ::ShowWindow(Reply(), SW_SHOW);
        ::ShowWindow(Print(), SW_SHOW);
    }
};

// After a refresh (the counter at 1) the next eight events refresh on the 4th and the 8th.
TEST_F(EventsTest, OnlyEveryFourthItemChangeRefreshes)
{
    const bool c_abRefreshes[] = {false, false, false, true, false, false, false, true};
    // sizeof gives the number of entries because a bool takes one byte here: 8 entries, 8 events.
    for (size_t i = 0; i < sizeof(c_abRefreshes); ++i) {
        int cBefore = m_core.cGetCurrentMedia;
        ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
        EXPECT_EQ(m_core.cGetCurrentMedia - cBefore, c_abRefreshes[i] ? 1 : 0)
            << "event " << i + 2 << " after the process's counter was at 1";
    }
}

TEST_F(EventsTest, SkippedEventsKeepTheLastDecision)
{
    m_media.sourceURL.value = m_strMarked;
    // It takes all four events since SetUp left the count at 1; the fourth reads the marked URL.
    ASSERT_EQ(FireUntilRefresh(m_core), 4);
    ASSERT_TRUE(IsShown(Reply())) << "a marked file did not show Reply";

    // Two skipped events with an unmarked file newly current: Reply stays shown.
    const int cURLReads = m_media.sourceURL.cCalls;
    m_media.sourceURL.value = m_strUnmarked;
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_TRUE(IsShown(Reply())) << "a skipped event changed Reply";
    EXPECT_EQ(m_media.sourceURL.cCalls, cURLReads) << "a skipped event read the URL";

    // The third event is still skipped; the fourth refreshes and reads the unmarked URL.
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_FALSE(IsShown(Reply())) << "the counted event did not hide Reply for an unmarked file";
}

TEST_F(EventsTest, ASecondInstanceContinuesTheCount)
{
    CFakeCore secondCore;
    CFakeMedia secondMedia(m_strMarked);
    secondCore.SetCurrentMedia(&secondMedia);
    CComRef<IWMPPluginUI> spSecond(SharedLibrary().CreatePlugin());
    ASSERT_NE(spSecond.Get(), nullptr);
    ASSERT_EQ(spSecond->SetCore(&secondCore), S_OK);

    // The first instance left the counter at 1: the second one's 1st to 3rd events are skipped
    // and its 4th brings the shared count back to 1.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(secondCore.eventPoint.FireCurrentItemChange());
        EXPECT_EQ(secondCore.cGetCurrentMedia, 0) << "the second instance refreshed on its event " << i + 1;
    }
    ASSERT_TRUE(secondCore.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(secondCore.cGetCurrentMedia, 1) << "the second instance did not refresh on its 4th event";
    int cFirstBefore = m_core.cGetCurrentMedia;
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(m_core.cGetCurrentMedia, cFirstBefore) << "the first instance's next event is the shared count's 2";

    // A new instance made after all that still shares the count.
    spSecond->SetCore(nullptr);
    // The detach comes first, as the point's reference on the sink would otherwise keep the second
    // object alive past this Reset.
    spSecond.Reset();
    CComRef<IWMPPluginUI> spThird(SharedLibrary().CreatePlugin());
    ASSERT_NE(spThird.Get(), nullptr);
    CFakeCore thirdCore;
    thirdCore.SetCurrentMedia(&secondMedia);
    ASSERT_EQ(spThird->SetCore(&thirdCore), S_OK);
    // The count stood at 2 after the first instance's event, so two more are skipped and the third
    // refreshes.
    EXPECT_EQ(FireUntilRefresh(thirdCore), 3) << "a new instance restarted the count";
    // thirdCore is declared after spThird and so is destroyed before it; the plug-in must have let
    // go of the core by then.
    spThird->SetCore(nullptr);
}

TEST_F(EventsTest, CountedEventWhileDetachedHidesBothButtons)
{
    ASSERT_EQ(Plugin()->SetCore(nullptr), S_OK);
    ShowBoth();
    for (int i = 0; i < 3; ++i) {
        // Called on the sink directly, because the point has no sink to fire at after the detach.
        // With no core there is no media to judge, so the counted event hides both buttons.
        Events()->CurrentItemChange(nullptr);
        EXPECT_TRUE(IsShown(Reply()) && IsShown(Print())) << "skipped event " << i + 1 << " while detached hid a button";
    }
    Events()->CurrentItemChange(nullptr);
    EXPECT_FALSE(IsShown(Reply())) << "counted event while detached left Reply shown";
    EXPECT_FALSE(IsShown(Print())) << "counted event while detached left Print shown";
}

TEST_F(EventsTest, EveryOtherEventChangesNothing)
{
    m_media.sourceURL.value = m_strMarked;
    ShowBoth();
    int cMediaBefore = m_core.cGetCurrentMedia;
    for (int iSlot = 1; iSlot <= 45; ++iSlot) {
        if (iSlot == 21)
            continue; // CurrentItemChange
        ASSERT_TRUE(m_core.eventPoint.FireSlot(iSlot)) << "slot " << iSlot;
        EXPECT_TRUE(IsShown(Reply())) << "event in slot " << iSlot << " hid Reply";
        EXPECT_TRUE(IsShown(Print())) << "event in slot " << iSlot << " hid Print";
    }
    EXPECT_EQ(m_core.cGetCurrentMedia, cMediaBefore) << "another event asked for the current media";
    EXPECT_EQ(m_core.cGetControls, 0);

    ::ShowWindow(Reply(), SW_HIDE);
    // Error is fired once more with Reply hidden and a marked file current: a stray refresh would
    // now show the button, which a button already shown could not reveal.
    ASSERT_TRUE(m_core.eventPoint.FireError());
    EXPECT_FALSE(IsShown(Reply())) << "Error showed Reply";

    // The count was not moved by any of them: three skipped, then a refresh.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(m_core.cGetCurrentMedia, cMediaBefore);
    ASSERT_TRUE(m_core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(m_core.cGetCurrentMedia, cMediaBefore + 1);
}

} // namespace
