#pragma once
// The x64 library as the partner drives it, and the window through which the 32-bit library
// reaches the partner.
#include "Sentrik.h"

#include <string>

struct PARTNERSTATE
{
    PFNSETCBTHOOK pfnSetCBTHook = nullptr;
    PFNCLEARCBTHOOK pfnClearCBTHook = nullptr;
    PFNSETMOSTRECENTWINDOW pfnSetMostRecentWindow = nullptr;
    HWND hwndListener = nullptr;
    bool fHooked = false;
};

// Sentrik.dll from the partner's own folder; the module is left loaded for the process's life.
bool LoadPartnerLibrary(PARTNERSTATE* pState, std::wstring* pwszPath);

// Whether another partner's window for this host exists already.
bool IsHostServed(DWORD dwHost);
// Message-only, named after the host's process id.
HWND CreatePartnerWindow(DWORD dwHost, PARTNERSTATE* pState);
