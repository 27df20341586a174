#include "kit/WindowClass.h"

#include "kit/Window.h"

namespace kit {
namespace {

const char c_szDefaultClass[] = "KitWindow";

LRESULT CALLBACK StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Messages before WM_NCCREATE carry no creation data: default processing is all they get.
    if (uMsg != WM_NCCREATE)
        return ::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    auto pcs = reinterpret_cast<CREATESTRUCTA*>(lParam); // NOLINT(performance-no-int-to-ptr): WM_NCCREATE passes its structure as an integer
    auto pcwd = static_cast<CreateWindowData*>(pcs->lpCreateParams);
    if (!pcwd || !pcwd->pfnBind)
        return FALSE;
    WNDPROC pfnProc = pcwd->pfnBind(pcwd->pThis, hWnd);
    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pfnProc));
    return ::CallWindowProcA(pfnProc, hWnd, uMsg, wParam, lParam);
}

} // namespace

LPCSTR RegisterDefaultWindowClass()
{
    HINSTANCE hInst = g_Module.GetModuleInstance();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    if (::GetClassInfoExA(hInst, c_szDefaultClass, &wc))
        return c_szDefaultClass;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = StartWindowProc;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1); // NOLINT(performance-no-int-to-ptr): a system colour index plus one is the system's code for its brush
    wc.lpszClassName = c_szDefaultClass;
    if (!::RegisterClassExA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return c_szDefaultClass;
}

// A class registered by a DLL outlives the DLL unless it is taken back.
void UnregisterDefaultWindowClass()
{
    ::UnregisterClassA(c_szDefaultClass, g_Module.GetModuleInstance());
}

} // namespace kit
