#include "plugin/DravlinPlugin.h"
#include "plugin/MarkerCheck.h"
#include "plugin/PluginWindow.h"

CDravlinPlugin::CDravlinPlugin() = default;

CDravlinPlugin::~CDravlinPlugin()
{
    ReleasePane();
}

HRESULT CDravlinPlugin::FinalConstruct()
{
    return S_OK;
}

// No window of the plug-in outlives it: a pane the player never destroyed goes here.
void CDravlinPlugin::FinalRelease()
{
    ReleasePane();
    ReleaseCore();
}

HRESULT STDMETHODCALLTYPE CDravlinPlugin::SetCore(IWMPCore* pCore)
{
    ReleaseCore();
    if (!pCore)
        return S_OK;

    m_spCore = pCore;
    CComPtr<IConnectionPointContainer> spConnectionContainer;
    HRESULT hr = m_spCore.QueryInterface(spConnectionContainer.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr))
        hr = spConnectionContainer->FindConnectionPoint(__uuidof(IWMPEvents), m_spConnectionPoint.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr) && m_spConnectionPoint) {
        hr = m_spConnectionPoint->Advise(static_cast<IWMPEvents*>(this), &m_dwAdviseCookie);
        if (FAILED(hr) || m_dwAdviseCookie == 0) {
            m_dwAdviseCookie = 0;
            m_spConnectionPoint.Release();
        }
    }
    return hr;
}

void CDravlinPlugin::ReleaseCore()
{
    if (m_spConnectionPoint) {
        if (m_dwAdviseCookie != 0) {
            m_spConnectionPoint->Unadvise(m_dwAdviseCookie);
            m_dwAdviseCookie = 0;
        }
        m_spConnectionPoint.Release();
    }
    m_spCore.Release();
}

HRESULT STDMETHODCALLTYPE CDravlinPlugin::DisplayPropertyPage(HWND)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CDravlinPlugin::GetProperty(const WCHAR* pwszName, VARIANT* pvarProperty)
{
    if (!pvarProperty)
        return E_POINTER;
    if (lstrcmpiW(pwszName, L"DefaultWidth") == 0 || lstrcmpiW(pwszName, L"DefaultHeight") == 0) {
        pvarProperty->vt = VT_I4;
        pvarProperty->lVal = 100;
        return S_OK;
    }
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CDravlinPlugin::SetProperty(const WCHAR*, const VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CDravlinPlugin::TranslateAccelerator(MSG* lpmsg)
{
    if (!m_pPluginWindow)
        return E_UNEXPECTED;
    if (!lpmsg)
        return E_POINTER;
    return S_OK;
}

bool CDravlinPlugin::IsMarkedFile(LPCWSTR url)
{
    return CheckMarkedFile(url);
}
