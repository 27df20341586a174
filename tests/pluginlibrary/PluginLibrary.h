#pragma once
// Loads the real plug-in DLL and reaches its class object, its objects and their panes.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <string>
#include <vector>
#include "plugin/Guids.h"
#include "plugin/PluginUI.h"
#include "WinePath.h"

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

// Holds one counted reference, released at scope end.
template <class T>
class TestRef
{
public:
    TestRef() = default;
    explicit TestRef(T* p) : m_p(p) {}
    ~TestRef() { Reset(); }
    TestRef(const TestRef&) = delete;
    TestRef& operator=(const TestRef&) = delete;
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T** Out() { Reset(); return &m_p; }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    void Reset()
    {
        T* p = m_p;
        m_p = nullptr;
        if (p)
            p->Release();
    }
    T* Detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    T* m_p = nullptr;
};

// A top-level window of a plain test class, to parent panes and receive broadcasts.
class TestWindow
{
public:
    explicit TestWindow(bool bVisible = true);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Handle() const { return m_hwnd; }
    // Messages of one number that reached the window, with their parameters.
    std::vector<std::pair<WPARAM, LPARAM>> Seen(UINT uMsg) const;
    void Watch(UINT uMsg) { m_uWatched = uMsg; }

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hwnd = nullptr;
    UINT m_uWatched = 0;
    std::vector<std::pair<WPARAM, LPARAM>> m_seen;
};

void PumpMessages(DWORD dwMilliseconds);

// A directory of its own under the temp directory, removed with its files at scope end.
class TempDir
{
public:
    explicit TempDir(const std::wstring& strPrefix = L"dravlin");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return m_strPath; }
    std::wstring WriteFile(const std::wstring& strName, const std::string& strContent);

private:
    std::wstring m_strPath;
    std::vector<std::wstring> m_files;
};

std::string HrText(HRESULT hr);
