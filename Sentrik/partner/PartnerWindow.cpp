#include "PartnerWindow.h"

#include "PartnerOptions.h"
#include "PartnerProtocol.h"
#include "win32/MessageWindow.h"
#include "win32/Module.h"

namespace {

LRESULT OnPartnerMessage(PARTNERSTATE* pState, UINT msg, WPARAM wParam) // NOLINT(bugprone-easily-swappable-parameters): the window procedure's own order
{
    HWND hwnd = HandleFrom32Bits(wParam);
    switch (msg) {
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
    if (msg == WM_NCCREATE) {
        const CREATESTRUCTW* pcs = reinterpret_cast<const CREATESTRUCTW*>(lParam); // NOLINT(performance-no-int-to-ptr): WM_NCCREATE passes its structure as an integer
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pcs->lpCreateParams));
    }
    PARTNERSTATE* pState = reinterpret_cast<PARTNERSTATE*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); // NOLINT(performance-no-int-to-ptr): the window's user data holds the state's address
    if (pState && msg >= SENTRIK_PARTNER_LISTEN && msg <= SENTRIK_PARTNER_END)
        return OnPartnerMessage(pState, msg, wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

bool LoadPartnerLibrary(PARTNERSTATE* pState, std::wstring* pwszPath)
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

HWND CreatePartnerWindow(DWORD dwHost, PARTNERSTATE* pState)
{
    return CreateMessageWindow(SENTRIK_PARTNER_CLASS, PartnerWindowProc, std::to_wstring(dwHost).c_str(), pState);
}
