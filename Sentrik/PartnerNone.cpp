#include "Partner.h"

/* The x64 library's hook already reaches the 64-bit processes; it has no partner. */
bool TellPartnerListener(HWND) { return false; }
void StartPartnerUnlessRunning(HWND, HWND) {}
void TellPartnerMostRecent(HWND) {}
void EndPartner() {}
