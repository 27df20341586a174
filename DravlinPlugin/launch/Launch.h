#pragma once
// The two commands of the pane: each starts a companion program for the core's current media.
// Neither does anything without a core or a current media. hwndOwner owns the message box of
// the installation lookup; the core is not used again once that box may have been shown.
#include <windows.h>
#include <wmp.h>

// Vistrel.exe with the quoted media path, in a normal window.
void LaunchReply(IWMPCore* pCore, HWND hwndOwner);
// Pictavo.exe with the quoted media path and the playback position as a fraction of the
// duration, hidden.
void LaunchPrint(IWMPCore* pCore, HWND hwndOwner);
