#pragma once
// The x64 library as the partner drives it: loaded from the partner's own folder, its exports,
// and a view of its shared section, where the partner sees whether its hook is still the one set and
// changes only what is still its own.
#include "Sentrik.h"
#include "SharedState.h"

struct PARTNERLIBRARY
{
    PFNSETCBTHOOK pfnSetCBTHook = nullptr;
    PFNCLEARCBTHOOK pfnClearCBTHook = nullptr;
    PFNSETMOSTRECENTWINDOW pfnSetMostRecentWindow = nullptr;
    volatile SENTRIKSHARED* pShared = nullptr;
};

// Sentrik.dll from the partner's own folder; the module is left loaded for the process's life.
bool LoadPartnerLibrary(PARTNERLIBRARY* pLibrary);
