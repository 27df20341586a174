#pragma once
// Whether the partner was started by the host it is told to serve: only that host's library
// starts it, with the command pipe as its standard input.
#include <windows.h>

// The host started this process (it is the parent the system recorded, and older than this
// process, so a reused process id does not pass), and standard input is a pipe.
bool IsStartedByHost(HANDLE hHost, DWORD dwHost);
