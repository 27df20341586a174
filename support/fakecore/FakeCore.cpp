#include "FakeCore.h"

void CFakeCore::SetCurrentMedia(CFakeMedia* pMedia)
{
    m_pCurrentMedia = pMedia;
    controls.item.value = pMedia;
}

HRESULT STDMETHODCALLTYPE CFakeCore::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv && riid == IID_IConnectionPointContainer) {
        *ppv = nullptr;
        if (!bHasConnectionPointContainer)
            return E_NOINTERFACE;
        *ppv = static_cast<IConnectionPointContainer*>(this);
        AddRef();
        return S_OK;
    }
    return QueryOwn(riid, ppv);
}

HRESULT STDMETHODCALLTYPE CFakeCore::get_currentMedia(IWMPMedia** ppMedia)
{
    ++cGetCurrentMedia;
    return FakeAnswerPointer(answerCurrentMedia, hrFailure, m_pCurrentMedia, ppMedia);
}

HRESULT STDMETHODCALLTYPE CFakeCore::get_controls(IWMPControls** ppControl)
{
    ++cGetControls;
    return FakeAnswerPointer(answerControls, hrFailure, &controls, ppControl);
}

HRESULT STDMETHODCALLTYPE CFakeCore::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP)
{
    ++cFindConnectionPoint;
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (FAILED(hrFindConnectionPoint))
        return hrFindConnectionPoint;
    if (riid != __uuidof(IWMPEvents))
        return CONNECT_E_NOCONNECTION;
    eventPoint.AddRef();
    *ppCP = &eventPoint;
    return S_OK;
}
