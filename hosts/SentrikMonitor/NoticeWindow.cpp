#include "NoticeWindow.h"

#include "Sentrik.h"
#include "win32/MessageWindow.h"
#include "win32/Text.h"

#include <cstdio>

namespace {

const wchar_t kClassName[] = L"SentrikMonitorListener";

LRESULT CALLBACK NoticeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTW* pcs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pcs->lpCreateParams));
    }
    NOTICECOUNTS* pCounts = reinterpret_cast<NOTICECOUNTS*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg != SENTRIK_WM_NOTICE || !pCounts)
        return DefWindowProcW(hwnd, msg, wParam, lParam);

    HWND hwndNoticed = reinterpret_cast<HWND>(wParam);
    const bool fFollowed = hwndNoticed && hwndNoticed == pCounts->hwndFollow;
    ++pCounts->cNotices;
    if (fFollowed)
        ++pCounts->cFollowed;

    SYSTEMTIME st;
    GetLocalTime(&st);
    char szTime[16];
    std::snprintf(szTime, sizeof(szTime), "%02u:%02u:%02u.%03u", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    PrintWindowLine(szTime, hwndNoticed, fFollowed ? "  followed" : "");
    return 0;
}

// On 64-bit Windows a global hook reaches one bitness only, so each line says which one noticed.
const char* BitnessOf(DWORD dwProcess)
{
    BOOL fSelfWow64 = FALSE;
    const bool fOn64BitWindows = sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &fSelfWow64) && fSelfWow64);
    if (!fOn64BitWindows)
        return "32-bit";
    CHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcess));
    BOOL fWow64 = FALSE;
    if (!process || !IsWow64Process(process.Get(), &fWow64))
        return "?-bit";
    return fWow64 ? "32-bit" : "64-bit";
}

} // namespace

bool CreateNoticeWindow(NOTICECOUNTS* pCounts, COwnedWindow* pWindow)
{
    pWindow->Reset(CreateMessageWindow(kClassName, NoticeWindowProc, L"SentrikMonitor", pCounts));
    return static_cast<bool>(*pWindow);
}

// Reads the title without sending the window a message: a hung window must not stall the monitor.
void PrintWindowLine(const char* pszPrefix, HWND hwnd, const char* pszSuffix)
{
    wchar_t wszTitle[256] = {};
    InternalGetWindowText(hwnd, wszTitle, ARRAYSIZE(wszTitle));
    DWORD dwProcess = 0;
    GetWindowThreadProcessId(hwnd, &dwProcess);
    std::printf("%s  0x%08lX  pid %-6lu  %s  \"%s\"%s\n", pszPrefix,
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd)), static_cast<unsigned long>(dwProcess),
                BitnessOf(dwProcess), Utf8(wszTitle).c_str(), pszSuffix);
    std::fflush(stdout);
}
