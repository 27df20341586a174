#include "SentrikApi.h"

#include "win32/Module.h"

bool LoadSentrik(const std::wstring& wszPath, SENTRIKAPI* pApi, std::wstring* pwszLoaded)
{
    *pwszLoaded = wszPath.empty() ? BesideProgram(L"Sentrik.dll") : wszPath;
    pApi->module.Reset(LoadLibraryW(pwszLoaded->c_str()));
    if (!pApi->module)
        return false;
    HMODULE hmod = pApi->module.Get();
    pApi->pfnSetCBTHook = ExportAs<PFNSETCBTHOOK>(hmod, SENTRIK_EXPORT_SETCBTHOOK);
    pApi->pfnClearCBTHook = ExportAs<PFNCLEARCBTHOOK>(hmod, SENTRIK_EXPORT_CLEARCBTHOOK);
    pApi->pfnSetMostRecentWindow =
        ExportAs<PFNSETMOSTRECENTWINDOW>(hmod, SENTRIK_EXPORT_SETMOSTRECENTWINDOW);
    return pApi->pfnSetCBTHook && pApi->pfnClearCBTHook && pApi->pfnSetMostRecentWindow;
}
