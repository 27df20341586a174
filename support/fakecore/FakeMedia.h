#pragma once
#include <string>
#include <wmp.h>
#include "FakeDispatch.h"

// A media item: its source URL and duration, the only things the plug-in reads.
class CFakeMedia : public CFakeDispatch<IWMPMedia>
{
public:
    explicit CFakeMedia(std::wstring strSourceURL = L"", double dDuration = 0.0)
    {
        sourceURL.value = std::move(strSourceURL);
        duration.value = dDuration;
    }

    CFakeGetter<std::wstring> sourceURL; // get_sourceURL; Empty: S_OK with a null BSTR
    CFakeGetter<double> duration;        // get_duration

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return QueryOwn(riid, ppv); }

    HRESULT STDMETHODCALLTYPE get_sourceURL(BSTR* pbstrSourceURL) override;
    HRESULT STDMETHODCALLTYPE get_duration(double* pDuration) override;

    HRESULT STDMETHODCALLTYPE get_isIdentical(IWMPMedia*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_imageSourceWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_imageSourceHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_markerCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getMarkerTime(LONG, double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getMarkerName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_durationString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_attributeCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getAttributeName(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfo(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE setItemInfo(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE getItemInfoByAtom(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isMemberOf(IWMPPlaylist*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE isReadOnlyItem(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
};
