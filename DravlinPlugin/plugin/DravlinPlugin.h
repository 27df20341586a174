#pragma once
// The plug-in object: attached to the player core, advised for its events, owner of the pane window.
#include <windows.h>
#include <memory>
#include "kit/ComObject.h"
#include "kit/ComPtr.h"
#include "plugin/Guids.h"
#include "wmp/PluginUI.h"
#include "res/resource.h"

class CPluginWindow;

// How the plug-in lets go of its pane: the window is destroyed, and the window object frees
// itself after the window's last message.
struct CPluginWindowRetire
{
    void operator()(CPluginWindow* pPluginWindow) const;
};

class CDravlinPlugin
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CDravlinPlugin, &CLSID_DravlinPlugin>,
      public IWMPEvents,
      public IWMPPluginUI
{
public:
    CDravlinPlugin();
    ~CDravlinPlugin();

    DECLARE_REGISTRY_RESOURCEID(IDR_DRAVLINPLUGIN)

    BEGIN_COM_MAP(CDravlinPlugin)
        COM_INTERFACE_ENTRY(IWMPEvents)
        COM_INTERFACE_ENTRY(IWMPPluginUI)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // IWMPPluginUI
    HRESULT STDMETHODCALLTYPE SetCore(IWMPCore* pCore) override;
    HRESULT STDMETHODCALLTYPE Create(HWND hwndParent, HWND* phwndWindow) override;
    HRESULT STDMETHODCALLTYPE Destroy() override;
    HRESULT STDMETHODCALLTYPE DisplayPropertyPage(HWND hwndParent) override;
    HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* pwszName, VARIANT* pvarProperty) override;
    HRESULT STDMETHODCALLTYPE SetProperty(const WCHAR* pwszName, const VARIANT* pvarProperty) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* lpmsg) override;

    // IWMPEvents: only CurrentItemChange matters; the rest are accepted and ignored.
    void STDMETHODCALLTYPE OpenStateChange(LONG) override {}
    void STDMETHODCALLTYPE PlayStateChange(LONG) override {}
    void STDMETHODCALLTYPE AudioLanguageChange(LONG) override {}
    void STDMETHODCALLTYPE StatusChange() override {}
    void STDMETHODCALLTYPE ScriptCommand(BSTR, BSTR) override {}
    void STDMETHODCALLTYPE NewStream() override {}
    void STDMETHODCALLTYPE Disconnect(LONG) override {}
    void STDMETHODCALLTYPE Buffering(VARIANT_BOOL) override {}
    void STDMETHODCALLTYPE Error() override {}
    void STDMETHODCALLTYPE Warning(LONG, LONG, BSTR) override {}
    void STDMETHODCALLTYPE EndOfStream(LONG) override {}
    void STDMETHODCALLTYPE PositionChange(double, double) override {}
    void STDMETHODCALLTYPE MarkerHit(LONG) override {}
    void STDMETHODCALLTYPE DurationUnitChange(LONG) override {}
    void STDMETHODCALLTYPE CdromMediaChange(LONG) override {}
    void STDMETHODCALLTYPE PlaylistChange(IDispatch*, WMPPlaylistChangeEventType) override {}
    void STDMETHODCALLTYPE CurrentPlaylistChange(WMPPlaylistChangeEventType) override {}
    void STDMETHODCALLTYPE CurrentPlaylistItemAvailable(BSTR) override {}
    void STDMETHODCALLTYPE MediaChange(IDispatch*) override {}
    void STDMETHODCALLTYPE CurrentMediaItemAvailable(BSTR) override {}
    void STDMETHODCALLTYPE CurrentItemChange(IDispatch* pdispMedia) override;
    void STDMETHODCALLTYPE MediaCollectionChange() override {}
    void STDMETHODCALLTYPE MediaCollectionAttributeStringAdded(BSTR, BSTR) override {}
    void STDMETHODCALLTYPE MediaCollectionAttributeStringRemoved(BSTR, BSTR) override {}
    void STDMETHODCALLTYPE MediaCollectionAttributeStringChanged(BSTR, BSTR, BSTR) override {}
    void STDMETHODCALLTYPE PlaylistCollectionChange() override {}
    void STDMETHODCALLTYPE PlaylistCollectionPlaylistAdded(BSTR) override {}
    void STDMETHODCALLTYPE PlaylistCollectionPlaylistRemoved(BSTR) override {}
    void STDMETHODCALLTYPE PlaylistCollectionPlaylistSetAsDeleted(BSTR, VARIANT_BOOL) override {}
    void STDMETHODCALLTYPE ModeChange(BSTR, VARIANT_BOOL) override {}
    void STDMETHODCALLTYPE MediaError(IDispatch*) override {}
    void STDMETHODCALLTYPE OpenPlaylistSwitch(IDispatch*) override {}
    void STDMETHODCALLTYPE DomainChange(BSTR) override {}
    void STDMETHODCALLTYPE SwitchedToPlayerApplication() override {}
    void STDMETHODCALLTYPE SwitchedToControl() override {}
    void STDMETHODCALLTYPE PlayerDockedStateChange() override {}
    void STDMETHODCALLTYPE PlayerReconnect() override {}
    void STDMETHODCALLTYPE Click(short, short, LONG, LONG) override {}
    void STDMETHODCALLTYPE DoubleClick(short, short, LONG, LONG) override {}
    void STDMETHODCALLTYPE KeyDown(short, short) override {}
    void STDMETHODCALLTYPE KeyPress(short) override {}
    void STDMETHODCALLTYPE KeyUp(short, short) override {}
    void STDMETHODCALLTYPE MouseDown(short, short, LONG, LONG) override {}
    void STDMETHODCALLTYPE MouseMove(short, short, LONG, LONG) override {}
    void STDMETHODCALLTYPE MouseUp(short, short, LONG, LONG) override {}

    // What the pane's commands use: the attached core, null while detached.
    IWMPCore* GetCore() const { return m_spCore; }

private:
    void ReleaseCore();
    void ReleasePane();
    void RefreshReplyVisibility();
    bool IsMarkedFile(LPCWSTR url);

    CComPtr<IWMPCore> m_spCore;
    HWND m_hwndReply = nullptr;
    HWND m_hwndPrint = nullptr;
    std::unique_ptr<CPluginWindow, CPluginWindowRetire> m_pPluginWindow;
    CComPtr<IConnectionPoint> m_spConnectionPoint;
    DWORD m_dwAdviseCookie = 0;
};
