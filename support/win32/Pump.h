#pragma once
// The message pump of a thread that waits for something: everything queued is dispatched, then it
// sleeps until more comes or the time is up. A WM_QUIT it meets is posted again and ends the pump,
// so that the thread's own loop still sees it.
#include <windows.h>

#include <functional>

// True once fnDone answers true (asked after each round of dispatching); false when the time is
// up or WM_QUIT came first.
bool PumpUntil(DWORD dwTimeoutMs, const std::function<bool()>& fnDone);
// Dispatches for dwMs milliseconds; PumpFor(0) dispatches what is queued and returns.
void PumpFor(DWORD dwMs);
