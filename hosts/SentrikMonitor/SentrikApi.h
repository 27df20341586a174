#pragma once
// Sentrik.dll loaded at run time, as any host would: by path, with its exports looked up by name.
#include "win32/Holder.h"

#include "Sentrik.h"

#include <string>

struct SENTRIKAPI
{
    CModule module;
    PFNSETCBTHOOK pfnSetCBTHook = nullptr;
    PFNCLEARCBTHOOK pfnClearCBTHook = nullptr;
    PFNSETMOSTRECENTWINDOW pfnSetMostRecentWindow = nullptr;
};

// An empty path means Sentrik.dll beside the running program.
bool LoadSentrik(const std::wstring& wszPath, SENTRIKAPI* pApi, std::wstring* pwszLoaded);
