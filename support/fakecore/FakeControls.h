#pragma once
#include <wmp.h>
#include "FakeDispatch.h"
#include "FakeMedia.h"

// Transport controls: the playback position and the item being played.
class CFakeControls : public CFakeDispatch<IWMPControls>
{
public:
    CFakeGetter<double> position;  // get_currentPosition
    CFakeGetter<CFakeMedia*> item; // currentItem; not counted, CFakeCore::SetCurrentMedia sets it too

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return QueryOwn(riid, ppv); }

    HRESULT STDMETHODCALLTYPE get_currentPosition(double* pdCurrentPosition) override;
    HRESULT STDMETHODCALLTYPE currentItem(IWMPMedia** ppIWMPMedia) override;

    HRESULT STDMETHODCALLTYPE get_isAvailable(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE play() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE stop() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE pause() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE fastForward() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE fastReverse() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentPosition(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_currentPositionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE next() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE previous() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentItem(IWMPMedia*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_currentMarker(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentMarker(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE playItem(IWMPMedia*) override { return E_NOTIMPL; }
};
