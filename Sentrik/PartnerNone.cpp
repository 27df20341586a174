#include "Partner.h"

/* The x64 library's hook already reaches the 64-bit processes; it has no partner. */
void StartOrTellPartner(HWND, HWND) {}
void TellPartnerMostRecent(HWND) {}
void EndPartner() {}
