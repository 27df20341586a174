#pragma once
// The player's UI plug-in interface, which mingw-w64 does not ship, and the player interfaces it uses:
// the plug-in implements it, the player stand-in drives it.
#include <windows.h>
#include <ole2.h>
#include <wmp.h>

DEFINE_GUID(IID_IWMPPluginUI, 0x4c5e8f9f, 0xad3e, 0x4bf9, 0x97, 0x53, 0xfc, 0xd3, 0x0d, 0x6d, 0x38, 0xdd);

interface IWMPPluginUI : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetCore(IWMPCore* pCore) = 0;
    virtual HRESULT STDMETHODCALLTYPE Create(HWND hwndParent, HWND* phwndWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE Destroy() = 0;
    virtual HRESULT STDMETHODCALLTYPE DisplayPropertyPage(HWND hwndParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* pwszName, VARIANT* pvarProperty) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProperty(const WCHAR* pwszName, const VARIANT* pvarProperty) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* lpmsg) = 0;
};
__CRT_UUID_DECL(IWMPPluginUI, 0x4c5e8f9f, 0xad3e, 0x4bf9, 0x97, 0x53, 0xfc, 0xd3, 0x0d, 0x6d, 0x38, 0xdd)

// Capability bits of a UI plug-in's registration.
const DWORD PLUGINUI_CAPS_SETTINGSAREA = 0x00000004;   // shown in the player's plug-in pane
const DWORD PLUGINUI_CAPS_INSTALLAUTORUN = 0x40000000; // started by the player once installed
