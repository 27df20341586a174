#include "SentrikApi.h"

namespace {

std::wstring BesideProgram(const wchar_t *wszName)
{
    wchar_t wszPath[MAX_PATH * 2] = {};
    DWORD cch = GetModuleFileNameW(nullptr, wszPath, ARRAYSIZE(wszPath));
    std::wstring wsz(wszPath, cch);
    size_t ich = wsz.find_last_of(L"\\/");
    return (ich == std::wstring::npos ? std::wstring() : wsz.substr(0, ich + 1)) + wszName;
}

// GetProcAddress answers one function type for every export; the caller names the real one.
template <typename T>
T ExportAs(HMODULE hmod, const char *pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(hmod, pszName)));
}

}  // namespace

bool LoadSentrik(const std::wstring &wszPath, SENTRIKAPI *pApi, std::wstring *pwszLoaded)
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
