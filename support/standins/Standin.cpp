// A stand-in for a companion program: records how it was started, optionally shows it, exits.
//   DRAVLIN_STANDIN_LOG   file that receives one record per start (UTF-8, see StandinRecords.h)
//   DRAVLIN_STANDIN_SHOW  seconds to show what was received in a small window (demo); unset: none
#include "StandinRecord.h"
#include "StandinWindow.h"

#include <cwchar>
#include <string>

namespace {

std::wstring Environment(LPCWSTR wszName)
{
    wchar_t wsz[4096];
    DWORD cch = GetEnvironmentVariableW(wszName, wsz, ARRAYSIZE(wsz));
    if (cch == 0 || cch >= ARRAYSIZE(wsz))
        return std::wstring();
    return std::wstring(wsz, cch);
}

std::wstring ProgramName()
{
    wchar_t wsz[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, wsz, ARRAYSIZE(wsz));
    const wchar_t* name = std::wcsrchr(wsz, L'\\');
    return name ? name + 1 : wsz;
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    int rc = 0;
    std::wstring log = Environment(L"DRAVLIN_STANDIN_LOG");
    if (!log.empty() && !AppendStandinRecord(log.c_str(), FormatStandinRecord()))
        rc = 1;

    std::wstring show = Environment(L"DRAVLIN_STANDIN_SHOW");
    if (!show.empty()) {
        long seconds = std::wcstol(show.c_str(), nullptr, 10);
        if (seconds <= 0 || seconds > 600)
            seconds = 5;
        ShowStandinWindow(hInstance, ProgramName() + L" (stand-in) started", DescribeStart(),
                          static_cast<UINT>(seconds));
    }
    return rc;
}
