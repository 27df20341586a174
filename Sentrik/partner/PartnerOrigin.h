#pragma once
// Whether the partner was started by the host it is told to serve: only that host's library
// starts it, and only that library serves the pipe it is told to connect to.
#include <windows.h>

// The host serves the pipe, and started this process (it is the parent the system recorded, and
// older than this process, so a reused process id does not pass).
bool IsStartedByHost(HANDLE hHost, DWORD dwHost, HANDLE hPipe);
