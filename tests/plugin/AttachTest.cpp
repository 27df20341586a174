// SetCore: attachment to the core, the event advice, and the release of both.
#include "PluginHarness.h"

namespace {

// Connects the plug-in to fake cores and checks, from the call counters and reference counts those
// fakes keep, that what SetCore takes it also gives back. The fixture adds nothing to
// PluginHarness and only names the suite. Most tests use the harness's plug-in; the two on the
// last release make their own, since there the end of the object is what is watched. Wherever the
// plug-in outlives a local core, the test detaches it before that core goes out of scope.
class AttachTest : public PluginHarness
{
};

TEST_F(AttachTest, SetCoreAdvisesTheIdentityAndDetachUnadvisesWithTheSameCookie)
{
    // Set before Attach, because the point hands the cookie out during Advise. It must not be 0,
    // which the plug-in takes to mean that there is nothing to unadvise.
    m_core.eventPoint.dwCookieToGive = 0x1234;
    HRESULT hr = Attach(m_core);
    ASSERT_EQ(hr, S_OK) << HrText(hr);
    EXPECT_EQ(m_core.cFindConnectionPoint, 1);
    EXPECT_EQ(m_core.eventPoint.cAdvise, 1);
    EXPECT_EQ(m_core.eventPoint.pLastAdviseUnknown, Identity()) << "Advise was not given the object's identity";
    // At least 1, as the plug-in may hold more than one reference; after the detach below the
    // count must be exactly 0.
    EXPECT_GE(m_core.RefCount(), 1) << "the core is not held";
    EXPECT_GE(m_core.eventPoint.RefCount(), 1) << "the connection point is not held";
    EXPECT_EQ(m_core.eventPoint.Sink(), Events()) << "the point did not get the plug-in's IWMPEvents";

    EXPECT_EQ(Plugin()->SetCore(nullptr), S_OK);
    EXPECT_EQ(m_core.eventPoint.cUnadvise, 1);
    EXPECT_EQ(m_core.eventPoint.dwLastUnadviseCookie, 0x1234u);
    EXPECT_EQ(m_core.eventPoint.Sink(), nullptr);
    EXPECT_EQ(m_core.RefCount(), 0) << "the core was not released";
    EXPECT_EQ(m_core.eventPoint.RefCount(), 0) << "the connection point was not released";
}

TEST_F(AttachTest, SetCoreNullWhileDetachedDoesNothing)
{
    EXPECT_EQ(Plugin()->SetCore(nullptr), S_OK);
    EXPECT_EQ(Plugin()->SetCore(nullptr), S_OK);
    EXPECT_EQ(m_core.eventPoint.cUnadvise, 0);
}

TEST_F(AttachTest, SecondCoreReplacesTheFirst)
{
    // Lives on the test's stack, so the last SetCore(nullptr) must come before the test ends,
    // while the harness's plug-in still holds this core.
    CFakeCore secondCore;
    ASSERT_EQ(Attach(m_core), S_OK);
    ASSERT_EQ(Plugin()->SetCore(&secondCore), S_OK);
    EXPECT_EQ(m_core.eventPoint.cUnadvise, 1) << "the first core was not unadvised";
    EXPECT_EQ(m_core.RefCount(), 0) << "the first core is still held";
    EXPECT_EQ(m_core.eventPoint.RefCount(), 0);
    EXPECT_EQ(secondCore.eventPoint.cAdvise, 1);
    EXPECT_GE(secondCore.RefCount(), 1);
    ASSERT_EQ(Plugin()->SetCore(nullptr), S_OK);
    EXPECT_EQ(secondCore.RefCount(), 0);
}

// Each failure of the attachment is returned, keeps the core, and leaves nothing to unadvise.
TEST_F(AttachTest, FailedAttachmentKeepsTheCoreWithoutEvents)
{
    struct Case
    {
        const char* pszName;
        bool bHasContainer;
        HRESULT hrFind;
        HRESULT hrAdvise;
        DWORD dwCookie;
        HRESULT hrExpected;
        // 0 where the attachment stops before Advise (no container, no point), 1 where Advise
        // itself was reached.
        int cAdviseExpected;
    } const c_cases[] = {
        {"no connection point container", false, S_OK, S_OK, 7, E_NOINTERFACE, 0},
        {"no IWMPEvents connection point", true, CONNECT_E_NOCONNECTION, S_OK, 7, CONNECT_E_NOCONNECTION, 0},
        {"Advise fails", true, S_OK, CONNECT_E_CANNOTCONNECT, 7, CONNECT_E_CANNOTCONNECT, 1},
        {"Advise succeeds with cookie 0", true, S_OK, S_OK, 0, S_OK, 1},
    };
    for (const Case& c : c_cases) {
        CFakeCore core;
        core.bHasConnectionPointContainer = c.bHasContainer;
        core.hrFindConnectionPoint = c.hrFind;
        core.eventPoint.hrAdvise = c.hrAdvise;
        core.eventPoint.dwCookieToGive = c.dwCookie;
        // A marked file makes Reply visible after Create, which shows that the refresh got its
        // media from the kept core.
        CFakeMedia media(m_strMarked);
        core.SetCurrentMedia(&media);

        HRESULT hr = Plugin()->SetCore(&core);
        EXPECT_EQ(hr, c.hrExpected) << c.pszName << ": seen " << HrText(hr);
        EXPECT_EQ(core.eventPoint.cAdvise, c.cAdviseExpected) << c.pszName;
        EXPECT_GE(core.RefCount(), 1) << c.pszName << ": the core was not kept";
        // This holds for cookie 0 too: Advise and SetCore both return S_OK, yet the point is let
        // go as after a failure.
        EXPECT_EQ(core.eventPoint.RefCount(), 0) << c.pszName << ": the point of a failed advice is still held";

        // The kept core still serves the pane's refresh.
        HWND hwndPane = nullptr;
        ASSERT_EQ(Plugin()->Create(m_window.Handle(), &hwndPane), S_OK) << c.pszName;
        EXPECT_EQ(core.cGetCurrentMedia, 1) << c.pszName << ": Create did not ask the kept core";
        EXPECT_TRUE(IsShown(::GetDlgItem(hwndPane, kReplyId))) << c.pszName;
        EXPECT_EQ(Plugin()->Destroy(), S_OK);

        // The harness's one plug-in serves all four cases, so each ends detached and with its pane
        // destroyed.
        EXPECT_EQ(Plugin()->SetCore(nullptr), S_OK) << c.pszName;
        EXPECT_EQ(core.eventPoint.cUnadvise, 0) << c.pszName << ": Unadvise without a cookie";
        EXPECT_EQ(core.RefCount(), 0) << c.pszName << ": the core was not released on detach";
        core.eventPoint.Disconnect(); // cookie 0 leaves the sink with the point
    }
}

TEST_F(AttachTest, LastReleaseWhileAttachedUnadvisesAndReleasesTheCore)
{
    CFakeCore core;
    core.eventPoint.dwCookieToGive = 0xC0DE;
    {
        CComRef<IWMPPluginUI> spPlugin(SharedLibrary().CreatePlugin());
        ASSERT_NE(spPlugin.Get(), nullptr);
        ASSERT_EQ(spPlugin->SetCore(&core), S_OK);
    }
    // The point's reference on the sink is now the last one; dropping it ends the object.
    ASSERT_EQ(core.eventPoint.cUnadvise, 0) << "released before the last reference went";
    // Dropping the sink runs the object's final release inside Disconnect, and that release calls
    // Unadvise on this same point with the cookie from above.
    core.eventPoint.Disconnect();
    EXPECT_EQ(core.eventPoint.cUnadvise, 1) << "final release did not unadvise";
    EXPECT_EQ(core.eventPoint.dwLastUnadviseCookie, 0xC0DEu);
    EXPECT_EQ(core.RefCount(), 0) << "final release did not release the core";
    EXPECT_EQ(core.eventPoint.RefCount(), 0) << "final release did not release the connection point";
}

TEST_F(AttachTest, LastReleaseOfAnObjectWhoseAdviceFailedReleasesTheCore)
{
    CFakeCore core;
    core.bHasConnectionPointContainer = false;
    CComRef<IWMPPluginUI> spPlugin(SharedLibrary().CreatePlugin());
    ASSERT_NE(spPlugin.Get(), nullptr);
    ASSERT_EQ(spPlugin->SetCore(&core), E_NOINTERFACE);
    // Without an advice no point holds the object, so the Reset below drops its last reference.
    ASSERT_EQ(core.RefCount(), 1);
    spPlugin.Reset();
    EXPECT_EQ(core.RefCount(), 0);
}

} // namespace
