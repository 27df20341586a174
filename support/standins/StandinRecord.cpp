#include "StandinRecord.h"

#include <shellapi.h>

#include <cstdio>

#include "win32/Holder.h"
#include "win32/Text.h"

namespace {

// Keeps every record line on one line whatever the command line holds; the reader undoes it.
std::string Escape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '%' || c < 0x20) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int ShowCommand()
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    return (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
}

std::wstring ModulePath()
{
    wchar_t wsz[MAX_PATH * 4] = {};
    DWORD cch = GetModuleFileNameW(nullptr, wsz, ARRAYSIZE(wsz));
    return std::wstring(wsz, cch);
}

} // namespace

std::string FormatStandinRecord()
{
    LPCWSTR wszCommandLine = GetCommandLineW();
    int argc = 0;
    CLocal<LPWSTR*> argv(CommandLineToArgvW(wszCommandLine, &argc));

    std::string record = "begin " + std::to_string(GetCurrentProcessId()) + "\n";
    record += "program " + Escape(Utf8(ModulePath())) + "\n";
    record += "cmdline " + Escape(Utf8(wszCommandLine)) + "\n";
    if (!argv)
        argc = 0;
    record += "argc " + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i)
        record += "arg " + Escape(Utf8(argv.Get()[i])) + "\n";
    record += "show " + std::to_string(ShowCommand()) + "\n";
    record += "end\n";
    return record;
}

bool AppendStandinRecord(LPCWSTR wszLogPath, const std::string& record)
{
    // Another instance may hold the file for a moment; retry briefly instead of losing a start.
    for (int attempt = 0; attempt < 200; ++attempt) {
        CFile file(CreateFileW(wszLogPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            Sleep(10);
            continue;
        }
        DWORD cbWritten = 0;
        BOOL ok = WriteFile(file.Get(), record.data(), static_cast<DWORD>(record.size()), &cbWritten, nullptr);
        return ok && cbWritten == record.size();
    }
    return false;
}

std::wstring DescribeStart()
{
    std::wstring text = L"Program: " + ModulePath() + L"\r\n";
    text += L"Command line: " + std::wstring(GetCommandLineW()) + L"\r\n";
    int argc = 0;
    CLocal<LPWSTR*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    for (int i = 1; argv && i < argc; ++i)
        text += L"Argument " + std::to_wstring(i) + L": [" + argv.Get()[i] + L"]\r\n";
    int show = ShowCommand();
    text += L"Show command: " + (show < 0 ? std::wstring(L"none given") : std::to_wstring(show)) + (show == SW_HIDE ? L" (hidden)" : show == SW_SHOWNORMAL ? L" (normal)"
                                                                                                                                                           : L"");
    return text;
}
