#pragma once
#include <ocidl.h>
#include <olectl.h>
#include <wmp.h>

#include "wmp/PlayerEvents.h"
#include "FakeDispatch.h"
#include "win32/Com.h"

// The core's connection point for IWMPEvents. Like a real point it holds a
// reference to the advised sink until Unadvise with the cookie it gave.
class CFakeEventPoint : public IConnectionPoint
{
public:
    explicit CFakeEventPoint(IConnectionPointContainer* pContainer) : m_pContainer(pContainer) {}
    CFakeEventPoint(const CFakeEventPoint&) = delete;
    CFakeEventPoint& operator=(const CFakeEventPoint&) = delete;

    HRESULT hrAdvise = S_OK;       // a failure writes cookie 0 and keeps no sink
    DWORD dwCookieToGive = 0x5EED; // 0 makes Advise succeed with cookie 0 (the sink is still held)
    HRESULT hrUnadvise = S_OK;

    int cAdvise = 0;
    IUnknown* pLastAdviseUnknown = nullptr; // identity only, not counted
    int cUnadvise = 0;
    DWORD dwLastUnadviseCookie = 0;

    LONG RefCount() const { return m_cRef; }
    IWMPEvents* Sink() const { return m_spSink.Get(); }
    DWORD CookieGiven() const { return m_dwCookieGiven; }
    void Disconnect() { m_spSink.Reset(); }

    // Each returns false when no sink is advised.
    bool FireOpenStateChange(LONG lState);
    bool FirePlayStateChange(LONG lState);
    bool FireError();
    bool FireMediaChange(IDispatch* pItem = nullptr);
    bool FireCurrentItemChange(IDispatch* pMedia = nullptr);
    // Slots 1 to 45 in the interface's order, with zero or null arguments.
    bool FireSlot(int iSlot);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_cRef); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--m_cRef); }

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    IConnectionPointContainer* m_pContainer;
    CComRef<IWMPEvents> m_spSink;
    DWORD m_dwCookieGiven = 0;
    LONG m_cRef = 0;
};
