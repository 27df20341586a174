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
    TestRef<IClassFactory> spFactory;
    if (FAILED(m_pfnGetClassObject(CLSID_DravlinPlugin, IID_IClassFactory, spFactory.OutVoid())))
        return nullptr;
    TestRef<IWMPPluginUI> spPlugin;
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
    m_hwnd = ::CreateWindowExW(0, c_wszTestWindowClass, L"test", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 400,
        300, nullptr, nullptr, wc.hInstance, this);
    if (m_hwnd && bVisible) {
        ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
        ::UpdateWindow(m_hwnd);
    }
}

TestWindow::~TestWindow()
{
    if (m_hwnd && ::IsWindow(m_hwnd))
        ::DestroyWindow(m_hwnd);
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

void PumpMessages(DWORD dwMilliseconds)
{
    DWORD dwStart = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    } while (::GetTickCount() - dwStart < dwMilliseconds);
}

TempDir::TempDir(const std::wstring& strPrefix)
{
    wchar_t wszTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, wszTemp);
    static int s_nSerial = 0;
    m_strPath = std::wstring(wszTemp) + strPrefix + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
        + std::to_wstring(++s_nSerial);
    ::CreateDirectoryW(m_strPath.c_str(), nullptr);
}

TempDir::~TempDir()
{
    for (const auto& strFile : m_files)
        ::DeleteFileW(strFile.c_str());
    ::RemoveDirectoryW(m_strPath.c_str());
}

std::wstring TempDir::WriteFile(const std::wstring& strName, const std::string& strContent)
{
    std::wstring strPath = m_strPath + L"\\" + strName;
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        DWORD cbWritten = 0;
        ::WriteFile(hFile, strContent.data(), static_cast<DWORD>(strContent.size()), &cbWritten, nullptr);
        ::CloseHandle(hFile);
        m_files.push_back(strPath);
    }
    return strPath;
}

std::string HrText(HRESULT hr)
{
    char szBuffer[16];
    std::snprintf(szBuffer, sizeof(szBuffer), "0x%08lX", static_cast<unsigned long>(hr));
    return szBuffer;
}
