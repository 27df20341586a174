/*
 * The 32-bit library and its 64-bit partner program, SentrikPartner.exe.
 *
 * A global hook reaches only processes of its own bitness. On 64-bit Windows the 32-bit
 * library's SetCBTHook therefore starts the partner, which sets the x64 library's hook
 * towards the same listener:
 *
 *   SentrikPartner.exe --listener 0xHWND --host PID [--follow 0xHWND]
 *
 * Once its hook is set, the partner creates a message-only window of the class below named
 * after the host's process id in decimal; the library finds it by that name and sends it
 * the messages below. The partner ends on SENTRIK_PARTNER_END, and by itself when the host
 * process or the listener window is gone. Window handles travel as their 32 significant bits.
 */
#pragma once

#include <windows.h>

#define SENTRIK_PARTNER_CLASS L"SentrikPartner"
#define SENTRIK_PARTNER_PROGRAM L"SentrikPartner.exe"

/* wParam: the new listener; answers 1 once the partner's hook is set again, 0 when that failed. */
#define SENTRIK_PARTNER_LISTEN (WM_APP + 1)
/* wParam: the new most recent window; answers 1. */
#define SENTRIK_PARTNER_FOLLOW (WM_APP + 2)
/* Clears the partner's hook and ends it; answers what its ClearCBTHook answered. */
#define SENTRIK_PARTNER_END (WM_APP + 3)
