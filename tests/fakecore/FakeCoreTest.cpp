/*
 * Tests the fake player core itself, so that tests built on it can rely on its answers. A
 * recording sink is connected through the fake's connection point and notes which event slot fired
 * last, while the fakes' public counters and answer knobs are read and set directly. The fakes and
 * the sink live on the stack and only count references, so a balanced test ends with counts of 0.
 */
#include <gtest/gtest.h>
#include "FakeCore.h"
#include "win32/Com.h"

namespace {

// Records which slot fired last; counts its own references like the fakes.
class CRecordingSink : public IWMPEvents
{
public:
    // 0 means that nothing has fired yet, as slots are numbered from 1.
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
    // Never deletes: the sink is a local variable, and its count only shows who still holds it.
    ULONG STDMETHODCALLTYPE Release() override { return --cRef; }
#define WMP_EVENT_RECORDED(slot, name, params, args) \
    void STDMETHODCALLTYPE name params override { iLastSlot = slot; }
    // Expands the event list into one override per event, each storing its own slot number. The
    // parameter list comes with its parentheses, and the event's arguments are ignored.
    WMP_EVENTS(WMP_EVENT_RECORDED)
#undef WMP_EVENT_RECORDED
};

TEST(FakeCore, CurrentMediaIsCountedAndUrlIsAFreshString)
{
    CFakeCore core;
    CFakeMedia media(L"C:\\a.wmv", 12.5);
    core.SetCurrentMedia(&media);

    CComRef<IWMPMedia> spMedia;
    ASSERT_EQ(S_OK, core.get_currentMedia(spMedia.Out()));
    ASSERT_EQ(static_cast<IWMPMedia*>(&media), spMedia.Get());
    // The only reference is the one just handed out, so SetCurrentMedia does not count one of its
    // own.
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
    // The knob object's call counters record calls, so the two URL requests show up as 2.
    EXPECT_EQ(1, core.cGetCurrentMedia);
    EXPECT_EQ(2, media.sourceURL.cCalls);
}

TEST(FakeCore, AnswersFollowTheKnobs)
{
    CFakeCore core;
    CFakeMedia media(L"x");
    core.SetCurrentMedia(&media);
    // An impossible pointer that is never dereferenced. It tells an output left untouched from one
    // set to null.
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
    // Empty differs by method: the position answers S_FALSE and leaves the output at -1, while the
    // media and the URL answer S_OK with a null result.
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

    // Fires all 45 slots one by one, so a slot wired to the wrong event method shows up under its
    // number.
    for (int iSlot = 1; iSlot <= 45; ++iSlot) {
        EXPECT_TRUE(core.eventPoint.FireSlot(iSlot));
        EXPECT_EQ(iSlot, sink.iLastSlot) << "slot " << iSlot;
    }
    EXPECT_TRUE(core.eventPoint.FireCurrentItemChange());
    EXPECT_EQ(21, sink.iLastSlot);

    // A wrong cookie must not cut the connection: the sink keeps its reference until the right one
    // is given.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, spPoint->Unadvise(dwCookie + 1));
    EXPECT_EQ(1, sink.cRef);
    EXPECT_EQ(S_OK, spPoint->Unadvise(dwCookie));
    EXPECT_EQ(0, sink.cRef);
    EXPECT_EQ(dwCookie, core.eventPoint.dwLastUnadviseCookie);
    // With no sink connected, firing reports false.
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

    // Starts at a value other than 0, so the check below proves that a failed Advise clears the
    // cookie.
    DWORD dwCookie = 7;
    core.eventPoint.hrAdvise = E_FAIL;
    EXPECT_EQ(E_FAIL, core.eventPoint.Advise(&sink, &dwCookie));
    EXPECT_EQ(0u, dwCookie);
    EXPECT_EQ(0, sink.cRef);
    // The failed attempt is counted too.
    EXPECT_EQ(1, core.eventPoint.cAdvise);
}

} // namespace
