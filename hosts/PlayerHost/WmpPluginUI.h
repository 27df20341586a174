#pragma once
// The player-side view of a UI plug-in: the interface the player drives it through. Declared apart
// from the plug-in's own declaration, so that a slot-order slip in either one fails the end-to-end tests.
#include <windows.h>
#include <oaidl.h>
#include <wmp.h>

inline constexpr DWORD kPluginTypeMask = 0x7;
inline constexpr DWORD kPluginTypeSettingsArea = 0x4;
inline constexpr DWORD kPluginFlagInstallAutorun = 0x40000000;


struct IWMPPluginUI : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetCore(IWMPCore* pCore) = 0;
    virtual HRESULT STDMETHODCALLTYPE Create(HWND hwndParent, HWND* phwndWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;
    virtual HRESULT STDMETHODCALLTYPE DisplayPropertyPage(HWND hwndParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* pwszName, VARIANT* pvarProperty) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProperty(const WCHAR* pwszName, const VARIANT* pvarProperty) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* lpmsg) = 0;
};
__CRT_UUID_DECL(IWMPPluginUI, 0x4c5e8f9f, 0xad3e, 0x4bf9, 0x97, 0x53, 0xfc, 0xd3, 0x0d, 0x6d, 0x38, 0xdd)
