#include "SharedState.h"

#include "win32/Holder.h"
#include "win32/ProcessTimes.h"

#include <stddef.h>

static_assert(offsetof(SENTRIKSHARED, hhook) == 2 * sizeof(HANDLE), "the first three shared fields are three handles, each handle-wide");

// The linker makes the section shared between processes (Sentrik/CMakeLists.txt).
SENTRIKSHARED g_shared __attribute__((section(".Sentrik"))) = {nullptr, nullptr, nullptr, 0, 0};

/* Asked only for a message that gives a notice: opening a process is too slow for every message. */
bool IsHookOwnerAlive()
{
    const DWORD dwOwner = g_shared.dwHookOwner;
    const ULONGLONG ullCreated = g_shared.ullHookOwnerCreated;
    if (!dwOwner || dwOwner == GetCurrentProcessId())
        return true;
    CHandle hOwner(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwOwner));
    if (!hOwner)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD dwExitCode = 0;
    return GetExitCodeProcess(hOwner.Get(), &dwExitCode) && dwExitCode == STILL_ACTIVE
           && (!ullCreated || ProcessCreationTime(hOwner.Get()) == ullCreated);
}
