/*
 * A minimal host of Sentrik.dll: a listener window that prints one line per notice, until the
 * window is closed (WM_CLOSE) or Ctrl+C.
 *
 *   SentrikSampleHost
 *
 * It prints "listening 0xHWND" once the hook is set, then "notice 0xHWND "TITLE"" per notice
 * (window handles have 32 significant bits in both bitnesses), and "cleared N" at the end.
 * Exit code: 0, or 1 when the hook could not be set or cleared.
 */
#include <Sentrik.h>

#include <stdio.h>

static HWND s_hwndListener;

static LRESULT CALLBACK ListenerProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == SENTRIK_WM_NOTICE) {
        HWND hwndNoticed = (HWND)wParam;
        char szTitle[256] = "";
        GetWindowTextA(hwndNoticed, szTitle, sizeof(szTitle));
        printf("notice 0x%08lX \"%s\"\n", (unsigned long)(ULONG_PTR)hwndNoticed, szTitle);
        fflush(stdout);
        return 0;
    }
    if (uMsg == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (uMsg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, uMsg, wParam, lParam);
}

/* Runs on a thread of its own: the window is told to close, and the message loop ends. */
static BOOL WINAPI OnConsoleCtrl(DWORD dwCtrlType)
{
    (void)dwCtrlType;
    PostMessageA(s_hwndListener, WM_CLOSE, 0, 0);
    return TRUE;
}

int main(void)
{
    WNDCLASSA wc = {0};
    MSG msg;
    int fCleared;
    wc.lpfnWndProc = ListenerProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "SentrikSampleHostListener";
    if (!RegisterClassA(&wc))
        return 1;
    /* A message-only window: it hears the notices and is never activated itself. */
    s_hwndListener = CreateWindowExA(0, wc.lpszClassName, "Sentrik sample host", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                                     wc.hInstance, NULL);
    if (!s_hwndListener)
        return 1;
    if (!SetCBTHook(s_hwndListener)) {
        fprintf(stderr, "SetCBTHook failed\n");
        return 1;
    }
    SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
    printf("listening 0x%08lX\n", (unsigned long)(ULONG_PTR)s_hwndListener);
    fflush(stdout);

    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    fCleared = ClearCBTHook();
    printf("cleared %d\n", fCleared);
    return fCleared ? 0 : 1;
}
