#pragma once
// Where the build put the programs under test, as Windows paths (Wine maps / to Z:\).
#include <string>

inline std::wstring WindowsPath(const char *pszLinuxPath)
{
    std::wstring wsz = L"Z:";
    for (const char *pch = pszLinuxPath; *pch; ++pch)
        wsz += (*pch == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*pch));
    return wsz;
}

inline std::wstring SentrikDllPath() { return WindowsPath(SENTRIK_DLL); }
inline std::wstring WindowDriverPath() { return WindowsPath(WINDOWDRIVER_EXE); }
inline std::wstring SentrikMonitorPath() { return WindowsPath(SENTRIKMONITOR_EXE); }
