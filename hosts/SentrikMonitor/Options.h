#pragma once
#include <windows.h>

#include <string>

struct MONITOROPTIONS
{
    std::wstring wszDll;         // empty: Sentrik.dll beside the monitor
    HWND hwndFollow = nullptr;   // the window whose moves are reported
    std::wstring wszFollowTitle; // or the title to find it by
    DWORD dwSeconds = 0;         // 0: until Ctrl+C
    std::wstring wszReadyEvent;  // signalled once the hook is set
};

bool ParseMonitorOptions(int argc, wchar_t** argv, MONITOROPTIONS* pOptions);
void PrintMonitorUsage();
