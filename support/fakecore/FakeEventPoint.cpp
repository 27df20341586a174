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

// What FireSlot calls: slot N of the interface is entry N - 1, with zero or null arguments.
using SlotCall = void (*)(IWMPEvents*);
#define WMP_EVENT_CALL(slot, name, params, args) [](IWMPEvents* p) { p->name args; },
const SlotCall kSlotCalls[] = {WMP_EVENTS(WMP_EVENT_CALL)};
#undef WMP_EVENT_CALL

bool CFakeEventPoint::FireSlot(int iSlot)
{
    IWMPEvents* p = Sink();
    if (!p || iSlot < 1 || iSlot > static_cast<int>(ARRAYSIZE(kSlotCalls)))
        return false;
    kSlotCalls[iSlot - 1](p);
    return true;
}
