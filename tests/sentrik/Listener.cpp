#include "Listener.h"

#include <algorithm>

bool CListener::Create()
{
    m_window.Reset(CreateWindowExW(0, L"STATIC", L"Sentrik test listener", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr));
    return static_cast<bool>(m_window);
}

std::vector<NOTICE> CListener::TakeNotices(DWORD dwSettleMs)
{
    if (dwSettleMs)
        Sleep(dwSettleMs);
    std::vector<NOTICE> notices;
    MSG msg;
    while (PeekMessageW(&msg, m_window.Get(), kNoticeMessage, kNoticeMessage, PM_REMOVE))
        notices.push_back({reinterpret_cast<HWND>(msg.wParam), msg.lParam});
    return notices;
}

std::vector<NOTICE> NoticesAbout(const std::vector<NOTICE>& notices, const std::vector<HWND>& windows)
{
    std::vector<NOTICE> about;
    for (const NOTICE& notice : notices)
        if (std::find(windows.begin(), windows.end(), notice.hwnd) != windows.end())
            about.push_back(notice);
    return about;
}

size_t CountFor(const std::vector<NOTICE>& notices, HWND hwnd)
{
    return std::count_if(notices.begin(), notices.end(), [hwnd](const NOTICE& n) { return n.hwnd == hwnd; });
}
