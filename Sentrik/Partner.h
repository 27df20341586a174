#pragma once

#include <windows.h>

/*
 * The 64-bit partner as the library's exports drive it. Only the 32-bit library running on
 * 64-bit Windows has one; elsewhere these do nothing. A missing partner program, one that
 * does not start or does not answer leaves the library working as it does alone.
 */
void StartOrTellPartner(HWND hwndListener, HWND hwndMostRecent);
void TellPartnerMostRecent(HWND hwndMostRecent);
void EndPartner();
