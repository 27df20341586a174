#include "Options.h"

#include <cstdio>
#include <cwchar>

namespace {

bool ParseHandle(const wchar_t* wsz, HWND* phwnd)
{
    wchar_t* pwszEnd = nullptr;
    unsigned long ul = std::wcstoul(wsz, &pwszEnd, 16);
    if (!*wsz || *pwszEnd || ul == 0 || *wsz == L'-')
        return false;
    *phwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ul));
    return true;
}

bool ParseSeconds(const wchar_t* wsz, DWORD* pdw)
{
    wchar_t* pwszEnd = nullptr;
    long n = std::wcstol(wsz, &pwszEnd, 10);
    if (!*wsz || *pwszEnd || n < 1 || n > 86400)
        return false;
    *pdw = static_cast<DWORD>(n);
    return true;
}

} // namespace

bool ParseMonitorOptions(int argc, wchar_t** argv, MONITOROPTIONS* pOptions)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring wszArg = argv[i];
        if (i + 1 >= argc)
            return false; // every option takes a value
        const wchar_t* wszValue = argv[++i];
        if (wszArg == L"--dll" && *wszValue)
            pOptions->wszDll = wszValue;
        else if (wszArg == L"--follow-handle" && !pOptions->hwndFollow && ParseHandle(wszValue, &pOptions->hwndFollow))
            continue;
        else if (wszArg == L"--follow-title" && *wszValue && pOptions->wszFollowTitle.empty())
            pOptions->wszFollowTitle = wszValue;
        else if (wszArg == L"--seconds" && ParseSeconds(wszValue, &pOptions->dwSeconds))
            continue;
        else if (wszArg == L"--ready-event" && *wszValue)
            pOptions->wszReadyEvent = wszValue;
        else
            return false;
    }
    return !(pOptions->hwndFollow && !pOptions->wszFollowTitle.empty());
}

void PrintMonitorUsage()
{
    std::fputs(
        "usage: SentrikMonitor [--dll PATH] [--follow-handle HEX | --follow-title TITLE]\n"
        "                      [--seconds N] [--ready-event NAME]\n"
        "  Sets the Sentrik hook and prints one line per notice: time, window, process, its bitness, title.\n"
        "  --dll PATH            the hook library (default: Sentrik.dll beside this program)\n"
        "  --follow-handle HEX   also report moves of this window\n"
        "  --follow-title TITLE  ... of the top-level window with this title (waited for up to 10 s)\n"
        "  --seconds N           stop after N seconds (1 to 86400; default: at Ctrl+C)\n"
        "  --ready-event NAME    signal this named event once the hook is set\n",
        stderr);
}
