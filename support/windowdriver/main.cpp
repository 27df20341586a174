// A second process with windows to watch: it activates them by mouse and by keyboard and
// moves or sizes them, one step at a time, so that a hook host can see it from outside.
//
//   windowdriver [--count N] [--title PREFIX] [--wait-event NAME] [--step-delay MS] [STEP...]
//
// It creates N windows (default 2) titled "PREFIX 0", "PREFIX 1", ... side by side, activates
// window 0 and prints one line "window I 0xHANDLE TITLE" for each, then "ready". Once the named
// event is signalled (when given) it runs the STEPs; with none given it reads them from standard
// input, one a line, until "quit" or the end of the input. Steps: click:I key:I move:I size:I wait:MS.
// Each step answers "ok STEP DETAIL COUNTS" or "error STEP DETAIL COUNTS" on its own line, where
// an activation's DETAIL is "wa=N at=T", N its WM_ACTIVATE's low word and T the performance counter when
// that message came; COUNTS is "act=A0,A1,... pos=P0,P1,...": the activating WM_ACTIVATE and the WM_WINDOWPOSCHANGED
// each window received since the previous answer (or since "ready").
// Exit code: 0 when every step worked, 1 when one failed, 2 for bad arguments.
#include "DriverWindows.h"
#include "Steps.h"
#include "win32/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct DRIVEROPTIONS
{
    int cWindows = 2;
    std::wstring wszTitle = L"Sentrik driver";
    std::wstring wszWaitEvent;
    DWORD dwStepDelayMs = 0;
    std::vector<std::string> steps;
};

const DWORD kWaitEventTimeoutMs = 30000;

int Usage()
{
    std::fputs(
        "usage: windowdriver [--count N] [--title PREFIX] [--wait-event NAME] [--step-delay MS] [STEP...]\n"
        "       STEP: click:I key:I move:I size:I wait:MS (I: window index); none: read steps from stdin\n",
        stderr);
    return 2;
}

bool ParseNumber(const wchar_t* wsz, long nMin, long nMax, long* pn)
{
    wchar_t* pwszEnd = nullptr;
    long n = std::wcstol(wsz, &pwszEnd, 10);
    if (!*wsz || *pwszEnd || n < nMin || n > nMax)
        return false;
    *pn = n;
    return true;
}

bool ParseOptions(int argc, wchar_t** argv, DRIVEROPTIONS* pOptions)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring wszArg = argv[i];
        const bool fHasValue = i + 1 < argc;
        long n = 0;
        if (wszArg == L"--count" && fHasValue && ParseNumber(argv[i + 1], 1, 10, &n))
            pOptions->cWindows = static_cast<int>(n), ++i;
        else if (wszArg == L"--title" && fHasValue)
            pOptions->wszTitle = argv[++i];
        else if (wszArg == L"--wait-event" && fHasValue)
            pOptions->wszWaitEvent = argv[++i];
        else if (wszArg == L"--step-delay" && fHasValue && ParseNumber(argv[i + 1], 0, 60000, &n))
            pOptions->dwStepDelayMs = static_cast<DWORD>(n), ++i;
        else if (!wszArg.empty() && wszArg[0] != L'-')
            pOptions->steps.push_back(Utf8(wszArg));
        else
            return false;
    }
    return true;
}

void PrintLine(const std::string& sz)
{
    std::fputs(sz.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Keeps the windows answering while the next line is awaited on a pipe.
bool ReadStepLine(HANDLE hInput, std::string* pszBuffer, std::string* pszLine)
{
    for (;;) {
        size_t ich = pszBuffer->find('\n');
        if (ich != std::string::npos) {
            *pszLine = pszBuffer->substr(0, ich);
            pszBuffer->erase(0, ich + 1);
            if (!pszLine->empty() && pszLine->back() == '\r')
                pszLine->pop_back();
            return true;
        }
        DWORD cbAvailable = 0;
        const bool fPipe = GetFileType(hInput) == FILE_TYPE_PIPE;
        if (fPipe && !PeekNamedPipe(hInput, nullptr, 0, nullptr, &cbAvailable, nullptr))
            return false;
        if (fPipe && cbAvailable == 0) {
            PumpFor(20);
            continue;
        }
        char rgch[256];
        DWORD cbRead = 0;
        if (!ReadFile(hInput, rgch, sizeof(rgch), &cbRead, nullptr) || cbRead == 0)
            return false;
        pszBuffer->append(rgch, cbRead);
    }
}

bool RunAndReport(CDriverWindows& windows, const std::string& szStep)
{
    STEPRESULT result = RunStep(windows, szStep);
    PrintLine((result.fOk ? "ok " : "error ") + szStep + " " + result.szDetail + " " + windows.TakeCounts());
    return result.fOk;
}

bool WaitForEvent(const std::wstring& wszName)
{
    CHandle event(CreateEventW(nullptr, TRUE, FALSE, wszName.c_str()));
    if (!event)
        return false;
    HANDLE h = event.Get();
    return PumpUntil(kWaitEventTimeoutMs, [h] { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; });
}

bool ActivateFirst(CDriverWindows& windows)
{
    HWND hwnd = windows.Window(0);
    SetForegroundWindow(hwnd);
    return PumpUntil(3000, [hwnd] { return GetForegroundWindow() == hwnd; });
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    DRIVEROPTIONS options;
    if (!ParseOptions(argc, argv, &options))
        return Usage();

    CDriverWindows windows;
    if (!windows.Create(options.cWindows, options.wszTitle)) {
        PrintLine("error start cannot create the windows");
        return 1;
    }
    if (!ActivateFirst(windows)) {
        PrintLine("error start window 0 not activated");
        return 1;
    }
    for (int i = 0; i < windows.Count(); ++i) {
        char szHandle[16];
        std::snprintf(szHandle, sizeof(szHandle), "0x%08lX",
                      static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(windows.Window(i))));
        PrintLine("window " + std::to_string(i) + " " + szHandle + " " + Utf8(windows.Title(i)));
    }
    windows.TakeCounts();
    PrintLine("ready");

    if (!options.wszWaitEvent.empty() && !WaitForEvent(options.wszWaitEvent)) {
        PrintLine("error start the event was not signalled");
        return 1;
    }

    bool fAllOk = true;
    if (!options.steps.empty()) {
        for (const std::string& szStep : options.steps) {
            PumpFor(options.dwStepDelayMs);
            fAllOk = RunAndReport(windows, szStep) && fAllOk;
        }
        return fAllOk ? 0 : 1;
    }

    HANDLE hInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string szBuffer, szLine;
    while (ReadStepLine(hInput, &szBuffer, &szLine) && szLine != "quit") {
        if (!szLine.empty())
            fAllOk = RunAndReport(windows, szLine) && fAllOk;
    }
    return fAllOk ? 0 : 1;
}
