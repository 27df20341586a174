#pragma once
// A player core for tests and stand-ins: the calls the plug-in makes, knobs to
// make each fail or answer nothing, call counters, and reference counts that
// show what the code under test still holds. The test owns every fake (they
// are never deleted by Release), so a count back at 0 means all was released.
#include <ocidl.h>
#include <olectl.h>
#include <wmp.h>
#include "FakeControls.h"
#include "FakeDispatch.h"
#include "FakeEventPoint.h"
#include "FakeMedia.h"

class CFakeCore : public CFakeDispatch<IWMPCore>, public IConnectionPointContainer
{
public:
    CFakeCore() : eventPoint(this) {}

    CFakeControls controls;
    CFakeEventPoint eventPoint;

    // Also makes it the controls' current item; null: no current media.
    void SetCurrentMedia(CFakeMedia* pMedia);
    CFakeMedia* CurrentMedia() const { return m_pCurrentMedia; }

    FakeAnswer answerCurrentMedia = FakeAnswer::Value;
    FakeAnswer answerControls = FakeAnswer::Value;
    HRESULT hrFailure = E_FAIL;
    bool bHasConnectionPointContainer = true;
    HRESULT hrFindConnectionPoint = S_OK; // a failure is returned with a null point

    int cGetCurrentMedia = 0;
    int cGetControls = 0;
    int cFindConnectionPoint = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return CFakeDispatch::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CFakeDispatch::Release(); }

    HRESULT STDMETHODCALLTYPE get_currentMedia(IWMPMedia** ppMedia) override;
    HRESULT STDMETHODCALLTYPE get_controls(IWMPControls** ppControl) override;

    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    HRESULT STDMETHODCALLTYPE close() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_openState(WMPOpenState*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_playState(WMPPlayState*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_settings(IWMPSettings**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentMedia(IWMPMedia*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_mediaCollection(IWMPMediaCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_playlistCollection(IWMPPlaylistCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_versionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE launchURL(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_network(IWMPNetwork**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_currentPlaylist(IWMPPlaylist**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_currentPlaylist(IWMPPlaylist*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_cdromCollection(IWMPCdromCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_closedCaption(IWMPClosedCaption**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_isOnline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Error(IWMPError**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_status(BSTR*) override { return E_NOTIMPL; }

private:
    CFakeMedia* m_pCurrentMedia = nullptr;
};
