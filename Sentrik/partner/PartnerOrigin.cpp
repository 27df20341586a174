#include "PartnerOrigin.h"

#include "win32/Holder.h"
#include "win32/ProcessTimes.h"

#include <tlhelp32.h>

namespace {

DWORD ParentProcessId()
{
    CFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return 0;
    const DWORD dwSelf = GetCurrentProcessId();
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL f = Process32FirstW(snapshot.Get(), &entry); f; f = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == dwSelf)
            return entry.th32ParentProcessID;
    }
    return 0;
}

} // namespace

bool IsStartedByHost(HANDLE hHost, DWORD dwHost, HANDLE hPipe)
{
    ULONG ulServer = 0;
    if (!GetNamedPipeServerProcessId(hPipe, &ulServer) || ulServer != dwHost)
        return false;
    if (ParentProcessId() != dwHost)
        return false;
    const ULONGLONG ullHost = ProcessCreationTime(hHost);
    const ULONGLONG ullSelf = ProcessCreationTime(GetCurrentProcess());
    return ullHost && ullSelf && ullHost <= ullSelf;
}
