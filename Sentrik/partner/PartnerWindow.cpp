#include "PartnerWindow.h"

#include "PartnerOptions.h"
#include "PartnerProtocol.h"

namespace {

// GetProcAddress answers one function type for every export; the caller names the real one.
template <typename T>
T ExportAs(HMODULE hmod, const char *pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(hmod, pszName)));
}

std::wstring BesideProgram(const wchar_t *wszName)
{
    wchar_t wszPath[MAX_PATH * 2] = {};
    DWORD cch = GetModuleFileNameW(nullptr, wszPath, ARRAYSIZE(wszPath));
    std::wstring wsz(wszPath, cch);
    size_t ich = wsz.find_last_of(L'\\');
    return (ich == std::wstring::npos ? std::wstring() : wsz.substr(0, ich + 1)) + wszName;
}

LRESULT OnPartnerMessage(PARTNERSTATE *pState, UINT msg, WPARAM wParam)
{
    HWND hwnd = HandleFrom32Bits(wParam);
    switch (msg)
    {
    case SENTRIK_PARTNER_LISTEN:
        pState->hwndListener = hwnd;
        pState->fHooked = pState->pfnSetCBTHook(hwnd) != nullptr;
        return pState->fHooked ? 1 : 0;
    case SENTRIK_PARTNER_FOLLOW:
        return pState->pfnSetMostRecentWindow(hwnd);
    case SENTRIK_PARTNER_END:
    {
        int nCleared = pState->pfnClearCBTHook();
        pState->fHooked = false;
        PostQuitMessage(0);
        return nCleared;
    }
    }
    return 0;
}

LRESULT CALLBACK PartnerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        const CREATESTRUCTW *pcs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pcs->lpCreateParams));
    }
    PARTNERSTATE *pState = reinterpret_cast<PARTNERSTATE *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (pState && msg >= SENTRIK_PARTNER_LISTEN && msg <= SENTRIK_PARTNER_END)
        return OnPartnerMessage(pState, msg, wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

bool LoadPartnerLibrary(PARTNERSTATE *pState, std::wstring *pwszPath)
{
    *pwszPath = BesideProgram(L"Sentrik.dll");
    HMODULE hmod = LoadLibraryW(pwszPath->c_str());
    if (!hmod)
        return false;
    pState->pfnSetCBTHook = ExportAs<PFNSETCBTHOOK>(hmod, SENTRIK_EXPORT_SETCBTHOOK);
    pState->pfnClearCBTHook = ExportAs<PFNCLEARCBTHOOK>(hmod, SENTRIK_EXPORT_CLEARCBTHOOK);
    pState->pfnSetMostRecentWindow = ExportAs<PFNSETMOSTRECENTWINDOW>(hmod, SENTRIK_EXPORT_SETMOSTRECENTWINDOW);
    return pState->pfnSetCBTHook && pState->pfnClearCBTHook && pState->pfnSetMostRecentWindow;
}

bool IsHostServed(DWORD dwHost)
{
    return FindWindowExW(HWND_MESSAGE, nullptr, SENTRIK_PARTNER_CLASS, std::to_wstring(dwHost).c_str()) != nullptr;
}

HWND CreatePartnerWindow(DWORD dwHost, PARTNERSTATE *pState)
{
    const std::wstring wszName = std::to_wstring(dwHost);
    HINSTANCE hinst = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PartnerWindowProc;
    wc.hInstance = hinst;
    wc.lpszClassName = SENTRIK_PARTNER_CLASS;
    if (!RegisterClassW(&wc))
        return nullptr;
    return CreateWindowExW(0, SENTRIK_PARTNER_CLASS, wszName.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, hinst,
                           pState);
}
