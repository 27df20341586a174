#pragma once
// Loads the real plug-in DLL and reaches its class object, its objects and their panes.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <string>
#include <vector>
#include "plugin/Guids.h"
#include "wmp/PluginUI.h"
#include "WinePath.h"
#include "win32/Com.h"
#include "win32/Holder.h"
#include "win32/Pump.h"
#include "win32/TempFolder.h"

// The DLL as the build made it, as a Windows path (Z: is the Linux root under Wine).
std::wstring PluginDllPath();

class PluginLibrary
{
public:
    typedef HRESULT(STDAPICALLTYPE* PFNGETCLASSOBJECT)(REFCLSID, REFIID, void**);
    typedef HRESULT(STDAPICALLTYPE* PFNPLAIN)();

    explicit PluginLibrary(const std::wstring& strPath = PluginDllPath());
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    HMODULE Module() const { return m_hModule; }
    std::wstring ModulePath() const;

    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) const { return m_pfnGetClassObject(rclsid, riid, ppv); }
    HRESULT CanUnloadNow() const { return m_pfnCanUnloadNow(); }
    HRESULT RegisterServer() const { return m_pfnRegisterServer(); }
    HRESULT UnregisterServer() const { return m_pfnUnregisterServer(); }

    // A new standalone plug-in object, or null (the test then fails with the reason).
    IWMPPluginUI* CreatePlugin() const;

    // Unloads the DLL as a host does once DllCanUnloadNow said S_OK. Only for a process that
    // does nothing with the DLL afterwards: a window or object left in it would run unmapped code.
    bool Free();

private:
    HMODULE m_hModule = nullptr;
    PFNGETCLASSOBJECT m_pfnGetClassObject = nullptr;
    PFNPLAIN m_pfnCanUnloadNow = nullptr;
    PFNPLAIN m_pfnRegisterServer = nullptr;
    PFNPLAIN m_pfnUnregisterServer = nullptr;
};

// A top-level window of a plain test class, to parent panes and receive broadcasts.
class TestWindow
{
public:
    explicit TestWindow(bool bVisible = true);
    HWND Handle() const { return m_window.Get(); }
    // Messages of one number that reached the window, with their parameters.
    std::vector<std::pair<WPARAM, LPARAM>> Seen(UINT uMsg) const;
    void Watch(UINT uMsg) { m_uWatched = uMsg; }

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    UINT m_uWatched = 0;
    std::vector<std::pair<WPARAM, LPARAM>> m_seen;
    // Last, so that the window goes while what its procedure records is still there.
    COwnedWindow m_window;
};

std::string HrText(HRESULT hr);
