#pragma once

#include <windows.h>

// When the process was made, as a FILETIME count; 0 when it cannot be asked (no process is made at 0).
inline ULONGLONG ProcessCreationTime(HANDLE hProcess)
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    if (!GetProcessTimes(hProcess, &ftCreation, &ftExit, &ftKernel, &ftUser))
        return 0;
    return (static_cast<ULONGLONG>(ftCreation.dwHighDateTime) << 32) | ftCreation.dwLowDateTime;
}
