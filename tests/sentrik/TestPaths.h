#pragma once
// Where the build put the programs under test, as Windows paths (Wine maps / to Z:\).
#include <string>
#include "WinePath.h"

inline std::wstring SentrikDllPath() { return WinePath(SENTRIK_DLL); }
inline std::wstring WindowDriverPath() { return WinePath(WINDOWDRIVER_EXE); }
inline std::wstring SentrikMonitorPath() { return WinePath(SENTRIKMONITOR_EXE); }
