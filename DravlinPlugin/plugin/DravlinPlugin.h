#pragma once
// The plug-in object: attached to the player core, advised for its events, owner of the pane window.
#include <windows.h>
#include <memory>
#include "kit/ComObject.h"
#include "kit/ComPtr.h"
#include "plugin/Guids.h"
#include "wmp/PlayerEvents.h"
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
      public CWmpEventsIgnored,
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

    // IWMPEvents: only CurrentItemChange matters; CWmpEventsIgnored accepts and ignores the rest.
    void STDMETHODCALLTYPE CurrentItemChange(IDispatch* pdispMedia) override;

    // What the pane's commands use: the attached core, null while detached.
    IWMPCore* GetCore() const { return m_spCore; }
    // A pane that finds itself at another DPI lays its buttons out again, with faces for it.
    void FollowPaneDpi();

private:
    void ReleaseCore();
    void ReleasePane();
    void RefreshReplyVisibility();
    void GiveReplyFaces();
    bool IsMarkedFile(LPCWSTR url);

    CComPtr<IWMPCore> m_spCore;
    HWND m_hwndReply = nullptr;
    HWND m_hwndPrint = nullptr;
    UINT m_uPaneDpi = 96;
    std::unique_ptr<CPluginWindow, CPluginWindowRetire> m_pPluginWindow;
    CComPtr<IConnectionPoint> m_spConnectionPoint;
    DWORD m_dwAdviseCookie = 0;
};
