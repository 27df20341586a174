#include <gtest/gtest.h>
#include "FakeCore.h"
#include "win32/Com.h"

namespace {

// Records which slot fired last; counts its own references like the fakes.
class CRecordingSink : public IWMPEvents
{
public:
    int iLastSlot = 0;
    LONG cRef = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != __uuidof(IWMPEvents))
            return E_NOINTERFACE;
        *ppv = static_cast<IWMPEvents*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++cRef; }
    ULONG STDMETHODCALLTYPE Release() override { return --cRef; }
    void STDMETHODCALLTYPE OpenStateChange(LONG) override { iLastSlot = 1; }
    void STDMETHODCALLTYPE PlayStateChange(LONG) override { iLastSlot = 2; }
    void STDMETHODCALLTYPE AudioLanguageChange(LONG) override { iLastSlot = 3; }
    void STDMETHODCALLTYPE StatusChange() override { iLastSlot = 4; }
    void STDMETHODCALLTYPE ScriptCommand(BSTR, BSTR) override { iLastSlot = 5; }
    void STDMETHODCALLTYPE NewStream() override { iLastSlot = 6; }
    void STDMETHODCALLTYPE Disconnect(LONG) override { iLastSlot = 7; }
    void STDMETHODCALLTYPE Buffering(VARIANT_BOOL) override { iLastSlot = 8; }
    void STDMETHODCALLTYPE Error() override { iLastSlot = 9; }
    void STDMETHODCALLTYPE Warning(LONG, LONG, BSTR) override { iLastSlot = 10; }
    void STDMETHODCALLTYPE EndOfStream(LONG) override { iLastSlot = 11; }
    void STDMETHODCALLTYPE PositionChange(double, double) override { iLastSlot = 12; }
    void STDMETHODCALLTYPE MarkerHit(LONG) override { iLastSlot = 13; }
    void STDMETHODCALLTYPE DurationUnitChange(LONG) override { iLastSlot = 14; }
    void STDMETHODCALLTYPE CdromMediaChange(LONG) override { iLastSlot = 15; }
    void STDMETHODCALLTYPE PlaylistChange(IDispatch*, WMPPlaylistChangeEventType) override { iLastSlot = 16; }
    void STDMETHODCALLTYPE CurrentPlaylistChange(WMPPlaylistChangeEventType) override { iLastSlot = 17; }
    void STDMETHODCALLTYPE CurrentPlaylistItemAvailable(BSTR) override { iLastSlot = 18; }
    void STDMETHODCALLTYPE MediaChange(IDispatch*) override { iLastSlot = 19; }
    void STDMETHODCALLTYPE CurrentMediaItemAvailable(BSTR) override { iLastSlot = 20; }
    void STDMETHODCALLTYPE CurrentItemChange(IDispatch*) override { iLastSlot = 21; }
    void STDMETHODCALLTYPE MediaCollectionChange() override { iLastSlot = 22; }
    void STDMETHODCALLTYPE MediaCollectionAttributeStringAdded(BSTR, BSTR) override { iLastSlot = 23; }
    void STDMETHODCALLTYPE MediaCollectionAttributeStringRemoved(BSTR, BSTR) override { iLastSlot = 24; }
    void STDMETHODCALLTYPE MediaCollectionAttributeStringChanged(BSTR, BSTR, BSTR) override { iLastSlot = 25; }
    void STDMETHODCALLTYPE PlaylistCollectionChange() override { iLastSlot = 26; }
    void STDMETHODCALLTYPE PlaylistCollectionPlaylistAdded(BSTR) override { iLastSlot = 27; }
    void STDMETHODCALLTYPE PlaylistCollectionPlaylistRemoved(BSTR) override { iLastSlot = 28; }
    void STDMETHODCALLTYPE PlaylistCollectionPlaylistSetAsDeleted(BSTR, VARIANT_BOOL) override { iLastSlot = 29; }
    void STDMETHODCALLTYPE ModeChange(BSTR, VARIANT_BOOL) override { iLastSlot = 30; }
    void STDMETHODCALLTYPE MediaError(IDispatch*) override { iLastSlot = 31; }
    void STDMETHODCALLTYPE OpenPlaylistSwitch(IDispatch*) override { iLastSlot = 32; }
    void STDMETHODCALLTYPE DomainChange(BSTR) override { iLastSlot = 33; }
    void STDMETHODCALLTYPE SwitchedToPlayerApplication() override { iLastSlot = 34; }
    void STDMETHODCALLTYPE SwitchedToControl() override { iLastSlot = 35; }
    void STDMETHODCALLTYPE PlayerDockedStateChange() override { iLastSlot = 36; }
    void STDMETHODCALLTYPE PlayerReconnect() override { iLastSlot = 37; }
    void STDMETHODCALLTYPE Click(short, short, LONG, LONG) override { iLastSlot = 38; }
    void STDMETHODCALLTYPE DoubleClick(short, short, LONG, LONG) override { iLastSlot = 39; }
    void STDMETHODCALLTYPE KeyDown(short, short) override { iLastSlot = 40; }
    void STDMETHODCALLTYPE KeyPress(short) override { iLastSlot = 41; }
    void STDMETHODCALLTYPE KeyUp(short, short) override { iLastSlot = 42; }
    void STDMETHODCALLTYPE MouseDown(short, short, LONG, LONG) override { iLastSlot = 43; }
    void STDMETHODCALLTYPE MouseMove(short, short, LONG, LONG) override { iLastSlot = 44; }
    void STDMETHODCALLTYPE MouseUp(short, short, LONG, LONG) override { iLastSlot = 45; }
};

TEST(FakeCore, CurrentMediaIsCountedAndUrlIsAFreshString)
{
    CFakeCore core;
    CFakeMedia media(L"C:\\a.wmv", 12.5);
    core.SetCurrentMedia(&media);

    CComRef<IWMPMedia> spMedia;
    ASSERT_EQ(S_OK, core.get_currentMedia(spMedia.Out()));
    ASSERT_EQ(static_cast<IWMPMedia*>(&media), spMedia.Get());
    EXPECT_EQ(1, media.RefCount());
    CBstr bstr1, bstr2;
    ASSERT_EQ(S_OK, spMedia->get_sourceURL(bstr1.Out()));
    ASSERT_EQ(S_OK, spMedia->get_sourceURL(bstr2.Out()));
    EXPECT_STREQ(L"C:\\a.wmv", bstr1.Get());
    EXPECT_NE(bstr1.Get(), bstr2.Get()) << "each call hands out a string of its own";
    bstr1.Reset();
    bstr2.Reset();
    spMedia.Reset();
    EXPECT_EQ(0, media.RefCount());
    EXPECT_EQ(1, core.cGetCurrentMedia);
    EXPECT_EQ(2, media.sourceURL.cCalls);
}

TEST(FakeCore, AnswersFollowTheKnobs)
{
    CFakeCore core;
    CFakeMedia media(L"x");
    core.SetCurrentMedia(&media);
    IWMPMedia* pMedia = reinterpret_cast<IWMPMedia*>(1);

    core.answerCurrentMedia = FakeAnswer::Failure;
    EXPECT_EQ(E_FAIL, core.get_currentMedia(&pMedia));
    EXPECT_EQ(reinterpret_cast<IWMPMedia*>(1), pMedia) << "a failure writes nothing";
    core.answerCurrentMedia = FakeAnswer::Empty;
    EXPECT_EQ(S_OK, core.get_currentMedia(&pMedia));
    EXPECT_EQ(nullptr, pMedia);
    EXPECT_EQ(0, media.RefCount());

    double d = -1.0;
    core.controls.position.answer = FakeAnswer::Empty;
    EXPECT_EQ(S_FALSE, core.controls.get_currentPosition(&d));
    EXPECT_EQ(-1.0, d);

    BSTR bstr = nullptr;
    media.sourceURL.answer = FakeAnswer::Empty;
    EXPECT_EQ(S_OK, media.get_sourceURL(&bstr));
    EXPECT_EQ(nullptr, bstr);
}

TEST(FakeCore, AdviseHoldsTheSinkUntilUnadviseWithItsCookie)
{
    CFakeCore core;
    CRecordingSink sink;
    CComRef<IConnectionPointContainer> spContainer;
    ASSERT_EQ(S_OK, core.QueryInterface(IID_IConnectionPointContainer, spContainer.OutVoid()));
    CComRef<IConnectionPoint> spPoint;
    ASSERT_EQ(S_OK, spContainer->FindConnectionPoint(__uuidof(IWMPEvents), spPoint.Out()));
    DWORD dwCookie = 0;
    ASSERT_EQ(S_OK, spPoint->Advise(&sink, &dwCookie));
    EXPECT_EQ(core.eventPoint.dwCookieToGive, dwCookie);
    EXPECT_EQ(1, sink.cRef);

    for (int iSlot = 1; iSlot <= 45; ++iSlot) {
        EXPECT_TRUE(core.eventPoint.FireSlot(iSlot));
        EXPECT_EQ(iSlot, sink.iLastSlot) << "slot " << iSlot;
    }
    EXPECT_TRUE(core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(21, sink.iLastSlot);

    EXPECT_EQ(CONNECT_E_NOCONNECTION, spPoint->Unadvise(dwCookie + 1));
    EXPECT_EQ(1, sink.cRef);
    EXPECT_EQ(S_OK, spPoint->Unadvise(dwCookie));
    EXPECT_EQ(0, sink.cRef);
    EXPECT_EQ(dwCookie, core.eventPoint.dwLastUnadviseCookie);
    EXPECT_FALSE(core.eventPoint.FireError());

    spPoint.Reset();
    spContainer.Reset();
    EXPECT_EQ(0, core.RefCount());
    EXPECT_EQ(0, core.eventPoint.RefCount());
}

TEST(FakeCore, ConnectionKnobs)
{
    CFakeCore core;
    CRecordingSink sink;
    void* pv = nullptr;
    core.bHasConnectionPointContainer = false;
    EXPECT_EQ(E_NOINTERFACE, core.QueryInterface(IID_IConnectionPointContainer, &pv));
    EXPECT_EQ(nullptr, pv);

    IConnectionPoint* pPoint = nullptr;
    core.hrFindConnectionPoint = CONNECT_E_NOCONNECTION;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, core.FindConnectionPoint(__uuidof(IWMPEvents), &pPoint));
    EXPECT_EQ(nullptr, pPoint);

    DWORD dwCookie = 7;
    core.eventPoint.hrAdvise = E_FAIL;
    EXPECT_EQ(E_FAIL, core.eventPoint.Advise(&sink, &dwCookie));
    EXPECT_EQ(0u, dwCookie);
    EXPECT_EQ(0, sink.cRef);
    EXPECT_EQ(1, core.eventPoint.cAdvise);
}

} // namespace
