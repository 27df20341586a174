#include "PluginLibrary.h"
#include <cstdio>

std::wstring PluginDllPath()
{
    return WinePath(DRAVLIN_PLUGIN_DLL);
}

PluginLibrary::PluginLibrary(const std::wstring& strPath)
{
    m_hModule = ::LoadLibraryW(strPath.c_str());
    if (!m_hModule)
        return;
    m_pfnGetClassObject = reinterpret_cast<PFNGETCLASSOBJECT>(
        reinterpret_cast<void*>(::GetProcAddress(m_hModule, "DllGetClassObject")));
    m_pfnCanUnloadNow = reinterpret_cast<PFNPLAIN>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, "DllCanUnloadNow")));
    m_pfnRegisterServer =
        reinterpret_cast<PFNPLAIN>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, "DllRegisterServer")));
    m_pfnUnregisterServer =
        reinterpret_cast<PFNPLAIN>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, "DllUnregisterServer")));
}

PluginLibrary::~PluginLibrary()
{
    // Kept loaded: objects, windows and class registrations of a test may still point into it.
}

bool PluginLibrary::Free()
{
    if (!m_hModule || !::FreeLibrary(m_hModule))
        return false;
    m_hModule = nullptr;
    m_pfnGetClassObject = nullptr;
    m_pfnCanUnloadNow = nullptr;
    m_pfnRegisterServer = nullptr;
    m_pfnUnregisterServer = nullptr;
    return true;
}

std::wstring PluginLibrary::ModulePath() const
{
    wchar_t wszPath[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(m_hModule, wszPath, MAX_PATH * 2);
    return wszPath;
}

IWMPPluginUI* PluginLibrary::CreatePlugin() const
{
    if (!m_pfnGetClassObject)
        return nullptr;
    CComRef<IClassFactory> spFactory;
    if (FAILED(m_pfnGetClassObject(CLSID_DravlinPlugin, IID_IClassFactory, spFactory.OutVoid())))
        return nullptr;
    CComRef<IWMPPluginUI> spPlugin;
    if (FAILED(spFactory->CreateInstance(nullptr, __uuidof(IWMPPluginUI), spPlugin.OutVoid())))
        return nullptr;
    return spPlugin.Detach();
}

namespace {
const wchar_t c_wszTestWindowClass[] = L"DravlinPluginTestWindow";
}

TestWindow::TestWindow(bool bVisible)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = c_wszTestWindowClass;
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    ::RegisterClassW(&wc);
    m_window.Reset(::CreateWindowExW(0, c_wszTestWindowClass, L"test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                     400, 300, nullptr, nullptr, wc.hInstance, this));
    if (m_window && bVisible) {
        ::ShowWindow(m_window.Get(), SW_SHOWNORMAL);
        ::UpdateWindow(m_window.Get());
    }
}

std::vector<std::pair<WPARAM, LPARAM>> TestWindow::Seen(UINT uMsg) const
{
    return uMsg == m_uWatched ? m_seen : std::vector<std::pair<WPARAM, LPARAM>>();
}

LRESULT CALLBACK TestWindow::WndProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE) {
        auto pcs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pcs->lpCreateParams));
    }
    auto pThis = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (pThis && pThis->m_uWatched != 0 && uMsg == pThis->m_uWatched)
        pThis->m_seen.emplace_back(wParam, lParam);
    return ::DefWindowProcW(hwnd, uMsg, wParam, lParam);
}

std::string HrText(HRESULT hr)
{
    char szBuffer[16];
    std::snprintf(szBuffer, sizeof(szBuffer), "0x%08lX", static_cast<unsigned long>(hr));
    return szBuffer;
}
