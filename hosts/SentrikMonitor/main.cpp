// A console host for Sentrik.dll: sets the hook, prints every notice, clears the hook at the end.
#include "NoticeWindow.h"
#include "Options.h"
#include "win32/SentrikLoader.h"
#include "win32/Pump.h"
#include "win32/Text.h"

#include <cstdio>

namespace {

const DWORD kFindTitleTimeoutMs = 10000;

// The console control handler runs on a thread of its own and can only be told where to signal.
HANDLE s_hStopEvent;

BOOL WINAPI OnConsoleControl(DWORD dwCtrlType)
{
    if (dwCtrlType != CTRL_C_EVENT && dwCtrlType != CTRL_BREAK_EVENT && dwCtrlType != CTRL_CLOSE_EVENT)
        return FALSE;
    SetEvent(s_hStopEvent);
    return TRUE;
}

int Fail(const char* pszWhat, const std::wstring& wszDetail)
{
    std::fprintf(stderr, "SentrikMonitor: %s %s (error %lu)\n", pszWhat, Utf8(wszDetail).c_str(), GetLastError());
    return 1;
}

HWND FindByTitle(const std::wstring& wszTitle)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        HWND hwnd = FindWindowW(nullptr, wszTitle.c_str());
        if (hwnd || GetTickCount() - dwStart >= kFindTitleTimeoutMs)
            return hwnd;
        Sleep(100);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    MONITOROPTIONS options;
    if (!ParseMonitorOptions(argc, argv, &options)) {
        PrintMonitorUsage();
        return 2;
    }

    // Without --dll, the Sentrik.dll beside the monitor.
    const std::wstring wszLoaded = options.wszDll.empty() ? BesideProgram(L"Sentrik.dll") : options.wszDll;
    CSentrikModule sentrik;
    if (!sentrik.Load(wszLoaded))
        return Fail(sentrik ? "missing exports in" : "cannot load", wszLoaded);

    NOTICECOUNTS counts;
    COwnedWindow listener;
    if (!CreateNoticeWindow(&counts, &listener))
        return Fail("cannot create the listener window", L"");

    counts.hwndFollow = options.hwndFollow;
    if (!options.wszFollowTitle.empty())
        counts.hwndFollow = FindByTitle(options.wszFollowTitle);
    if (counts.hwndFollow && !IsWindow(counts.hwndFollow))
        return Fail("no window", L"");
    if (!options.wszFollowTitle.empty() && !counts.hwndFollow)
        return Fail("no window titled", options.wszFollowTitle);
    if (counts.hwndFollow)
        PrintWindowLine("following", counts.hwndFollow, "");

    CHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    s_hStopEvent = stop.Get();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);

    sentrik.SetMostRecentWindow(counts.hwndFollow);
    if (!sentrik.SetCBTHook(listener.Get()))
        return Fail("cannot set the hook from", wszLoaded);

    CHandle ready;
    if (!options.wszReadyEvent.empty()) {
        ready.Reset(CreateEventW(nullptr, TRUE, FALSE, options.wszReadyEvent.c_str()));
        SetEvent(ready.Get());
    }
    if (options.dwSeconds)
        std::printf("hooked with %s; listening for %lu s\n", Utf8(wszLoaded).c_str(), options.dwSeconds);
    else
        std::printf("hooked with %s; listening until Ctrl+C\n", Utf8(wszLoaded).c_str());
    std::fflush(stdout);

    // Dispatches the notices until Ctrl+C or until the time is up.
    PumpUntil(options.dwSeconds ? options.dwSeconds * 1000 : INFINITE,
              [&stop] { return WaitForSingleObject(stop.Get(), 0) == WAIT_OBJECT_0; });

    const int nCleared = sentrik.ClearCBTHook();
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    std::printf("hook cleared (%d); %u notices, %u about the followed window\n", nCleared, counts.cNotices,
                counts.cFollowed);
    std::fflush(stdout);
    return nCleared ? 0 : 1;
}
