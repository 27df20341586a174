#include "FakeEventPoint.h"

HRESULT STDMETHODCALLTYPE CFakeEventPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFakeEventPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID)
        return E_POINTER;
    *pIID = __uuidof(IWMPEvents);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFakeEventPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC)
        return E_POINTER;
    m_pContainer->AddRef();
    *ppCPC = m_pContainer;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFakeEventPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    ++cAdvise;
    pLastAdviseUnknown = pUnkSink;
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (FAILED(hrAdvise))
        return hrAdvise;
    if (!pUnkSink)
        return E_POINTER;
    if (m_spSink.Get())
        return CONNECT_E_ADVISELIMIT;
    HRESULT hr = pUnkSink->QueryInterface(__uuidof(IWMPEvents), m_spSink.OutVoid());
    if (FAILED(hr))
        return CONNECT_E_CANNOTCONNECT;
    m_dwCookieGiven = dwCookieToGive;
    *pdwCookie = m_dwCookieGiven;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFakeEventPoint::Unadvise(DWORD dwCookie)
{
    ++cUnadvise;
    dwLastUnadviseCookie = dwCookie;
    if (FAILED(hrUnadvise))
        return hrUnadvise;
    if (!m_spSink.Get() || dwCookie != m_dwCookieGiven)
        return CONNECT_E_NOCONNECTION;
    m_spSink.Reset();
    m_dwCookieGiven = 0;
    return S_OK;
}

bool CFakeEventPoint::FireOpenStateChange(LONG lState)
{
    if (!Sink())
        return false;
    Sink()->OpenStateChange(lState);
    return true;
}

bool CFakeEventPoint::FirePlayStateChange(LONG lState)
{
    if (!Sink())
        return false;
    Sink()->PlayStateChange(lState);
    return true;
}

bool CFakeEventPoint::FireError()
{
    return FireSlot(9);
}

bool CFakeEventPoint::FireMediaChange(IDispatch* pItem)
{
    if (!Sink())
        return false;
    Sink()->MediaChange(pItem);
    return true;
}

bool CFakeEventPoint::FireCurrentItemChange(IDispatch* pMedia)
{
    if (!Sink())
        return false;
    Sink()->CurrentItemChange(pMedia);
    return true;
}

bool CFakeEventPoint::FireSlot(int iSlot)
{
    IWMPEvents* p = Sink();
    if (!p)
        return false;
    switch (iSlot) {
    case 1:
        p->OpenStateChange(0);
        return true;
    case 2:
        p->PlayStateChange(0);
        return true;
    case 3:
        p->AudioLanguageChange(0);
        return true;
    case 4:
        p->StatusChange();
        return true;
    case 5:
        p->ScriptCommand(nullptr, nullptr);
        return true;
    case 6:
        p->NewStream();
        return true;
    case 7:
        p->Disconnect(0);
        return true;
    case 8:
        p->Buffering(VARIANT_FALSE);
        return true;
    case 9:
        p->Error();
        return true;
    case 10:
        p->Warning(0, 0, nullptr);
        return true;
    case 11:
        p->EndOfStream(0);
        return true;
    case 12:
        p->PositionChange(0.0, 0.0);
        return true;
    case 13:
        p->MarkerHit(0);
        return true;
    case 14:
        p->DurationUnitChange(0);
        return true;
    case 15:
        p->CdromMediaChange(0);
        return true;
    case 16:
        p->PlaylistChange(nullptr, wmplcUnknown);
        return true;
    case 17:
        p->CurrentPlaylistChange(wmplcUnknown);
        return true;
    case 18:
        p->CurrentPlaylistItemAvailable(nullptr);
        return true;
    case 19:
        p->MediaChange(nullptr);
        return true;
    case 20:
        p->CurrentMediaItemAvailable(nullptr);
        return true;
    case 21:
        p->CurrentItemChange(nullptr);
        return true;
    case 22:
        p->MediaCollectionChange();
        return true;
    case 23:
        p->MediaCollectionAttributeStringAdded(nullptr, nullptr);
        return true;
    case 24:
        p->MediaCollectionAttributeStringRemoved(nullptr, nullptr);
        return true;
    case 25:
        p->MediaCollectionAttributeStringChanged(nullptr, nullptr, nullptr);
        return true;
    case 26:
        p->PlaylistCollectionChange();
        return true;
    case 27:
        p->PlaylistCollectionPlaylistAdded(nullptr);
        return true;
    case 28:
        p->PlaylistCollectionPlaylistRemoved(nullptr);
        return true;
    case 29:
        p->PlaylistCollectionPlaylistSetAsDeleted(nullptr, VARIANT_FALSE);
        return true;
    case 30:
        p->ModeChange(nullptr, VARIANT_FALSE);
        return true;
    case 31:
        p->MediaError(nullptr);
        return true;
    case 32:
        p->OpenPlaylistSwitch(nullptr);
        return true;
    case 33:
        p->DomainChange(nullptr);
        return true;
    case 34:
        p->SwitchedToPlayerApplication();
        return true;
    case 35:
        p->SwitchedToControl();
        return true;
    case 36:
        p->PlayerDockedStateChange();
        return true;
    case 37:
        p->PlayerReconnect();
        return true;
    case 38:
        p->Click(0, 0, 0, 0);
        return true;
    case 39:
        p->DoubleClick(0, 0, 0, 0);
        return true;
    case 40:
        p->KeyDown(0, 0);
        return true;
    case 41:
        p->KeyPress(0);
        return true;
    case 42:
        p->KeyUp(0, 0);
        return true;
    case 43:
        p->MouseDown(0, 0, 0, 0);
        return true;
    case 44:
        p->MouseMove(0, 0, 0, 0);
        return true;
    case 45:
        p->MouseUp(0, 0, 0, 0);
        return true;
    default:
        return false;
    }
}
