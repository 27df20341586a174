#include "StandinWindow.h"

namespace {

const wchar_t kClassName[] = L"DravlinStandinWindow";
const UINT_PTR kCloseTimer = 1;

LRESULT CALLBACK StandinWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam == kCloseTimer)
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void ShowStandinWindow(HINSTANCE hInstance, const std::wstring& caption, const std::wstring& text,
                       UINT seconds)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = StandinWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassW(&wc))
        return;

    HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, caption.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 80, 80, 720, 220,
                                nullptr, nullptr, hInstance, nullptr);
    if (!hwnd)
        return;
    HWND hwndText = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT,
                                    10, 10, 690, 170, hwnd, nullptr, hInstance, nullptr);
    if (hwndText)
        SendMessageW(hwndText, WM_SETFONT,
                     reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);

    // Shown whatever show command the program was started with: the text says which one it got.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetTimer(hwnd, kCloseTimer, seconds * 1000, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
