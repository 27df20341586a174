#pragma once

#include <windows.h>

/*
 * The 64-bit partner as the library's exports drive it. Only the 32-bit library running where
 * x64 code runs has one; elsewhere these do nothing. A missing partner program, or one that does
 * not start, leaves the library working as it does alone. Only TellPartnerListener (for the
 * partner's answer) and EndPartner wait for the partner, and only for the one this library started.
 */
/* Tells a running partner the new listener; true when it took it. One that does not is ended. */
bool TellPartnerListener(HWND hwndListener);
/* Starts the partner unless one is running; call once the shared section holds the listener. */
void StartPartnerUnlessRunning(HWND hwndListener, HWND hwndMostRecent);
void TellPartnerMostRecent(HWND hwndMostRecent);
void EndPartner();
