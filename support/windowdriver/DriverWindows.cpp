#include "DriverWindows.h"

namespace {

const wchar_t kClassName[] = L"SentrikWindowDriver";
const int kWidth = 260;
const int kHeight = 180;
const int kLeft = 80;
const int kTop = 120;
const int kGap = 60;

} // namespace

bool CDriverWindows::Create(int cWindows, const std::wstring& wszTitlePrefix)
{
    HINSTANCE hinst = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = hinst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc))
        return false;

    // Every window exists before the first message can ask for its index.
    m_windows.resize(cWindows);
    for (int i = 0; i < cWindows; ++i) {
        DRIVERWINDOW& dw = m_windows[i];
        dw.wszTitle = wszTitlePrefix + L" " + std::to_wstring(i);
        HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, dw.wszTitle.c_str(), WS_OVERLAPPEDWINDOW,
                                    kLeft + i * (kWidth + kGap), kTop, kWidth, kHeight, nullptr, nullptr, hinst,
                                    this);
        if (!hwnd)
            return false;
        dw.window.Reset(hwnd);
    }
    for (DRIVERWINDOW& dw : m_windows)
        ShowWindow(dw.window.Get(), SW_SHOWNORMAL);
    return true;
}

CDriverWindows::~CDriverWindows()
{
    // Destroying one window activates another; by then the list is no longer there to ask.
    for (DRIVERWINDOW& dw : m_windows)
        if (dw.window)
            SetWindowLongPtrW(dw.window.Get(), GWLP_USERDATA, 0);
}

std::string CDriverWindows::TakeCounts()
{
    std::string szActivations = "act=", szPosChanged = "pos=";
    for (size_t i = 0; i < m_windows.size(); ++i) {
        const char* pszSeparator = i ? "," : "";
        szActivations += pszSeparator + std::to_string(std::exchange(m_windows[i].cActivations, 0));
        szPosChanged += pszSeparator + std::to_string(std::exchange(m_windows[i].cPosChanged, 0));
    }
    return szActivations + " " + szPosChanged;
}

int CDriverWindows::IndexOf(HWND hwnd) const
{
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (m_windows[i].window.Get() == hwnd)
            return static_cast<int>(i);
    return -1;
}

LRESULT CALLBACK CDriverWindows::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTW* pcs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pcs->lpCreateParams));
    }
    CDriverWindows* pThis = reinterpret_cast<CDriverWindows*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!pThis)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return pThis->OnMessage(hwnd, msg, wParam, lParam);
}

LRESULT CDriverWindows::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_ACTIVATE:
    {
        int i = IndexOf(hwnd);
        if (i >= 0 && LOWORD(wParam) != WA_INACTIVE) {
            LARGE_INTEGER li;
            QueryPerformanceCounter(&li);
            m_windows[i].llActivatedAt = li.QuadPart;
            m_windows[i].nLastActivation = LOWORD(wParam);
            ++m_windows[i].cActivations;
        }
        break;
    }
    case WM_WINDOWPOSCHANGED:
    {
        int i = IndexOf(hwnd);
        if (i >= 0)
            ++m_windows[i].cPosChanged;
        break;
    }
    case WM_KEYDOWN:
    {
        // A digit key hands the activation to the driver window of that number.
        int i = static_cast<int>(wParam) - '0';
        if (i >= 0 && i < Count() && Window(i) != hwnd)
            SetForegroundWindow(Window(i));
        return 0;
    }
    case WM_CLOSE:
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
