#include "imagebutton/ImageButton.h"

#include "imagebutton/ImageButtonPaint.h"
#include "imagebutton/ImageKind.h"
#include "imagebutton/ThemeLibrary.h"

// Every image button is a system "BUTTON" window, so they all share one original procedure.
static WNDPROC savedButtonProc = nullptr;

static LRESULT PassOn(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    return CallWindowProcA(proc, hwnd, message, wParam, lParam);
}

static void RestoreProc(HWND hwnd, WNDPROC proc)
{
    if (proc)
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    RemovePropA(hwnd, c_szOriginalProcProperty);
}

static void TrackMouseMove(HWND hwnd, int i)
{
    if (GetCapture() != hwnd) {
        imageButtons[i].hot = TRUE;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    RECT buttonRect;
    POINT pt;
    GetWindowRect(hwnd, &buttonRect);
    GetCursorPos(&pt);
    if (PtInRect(&buttonRect, pt)) {
        imageButtons[i].hot = TRUE;
        return;
    }
    imageButtons[i].hot = FALSE;
    if (!imageButtons[i].pressed) {
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

static void InvalidateAreaInParent(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    RECT rc;
    GetWindowRect(hwnd, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    InvalidateRect(parent, &rc, TRUE);
}

static void DestroyImageButton(HWND hwnd, int i)
{
    ImageButton r = imageButtons[i];
    const HBITMAP bitmaps[] = {r.hotBitmap, r.disabledBitmap, r.normalBitmap};
    const HICON icons[] = {r.hotIcon, r.disabledIcon, r.normalIcon};
    DestroyDistinct(bitmaps);
    DestroyDistinct(icons);

    RemoveImageButton(i);
    RestoreProc(hwnd, savedButtonProc);
    if (IsThemeLibraryLoaded() && imageButtons.empty())
        UnloadThemeLibrary();
}

LRESULT CALLBACK ImageButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!savedButtonProc)
        savedButtonProc = reinterpret_cast<WNDPROC>(GetPropA(hwnd, c_szOriginalProcProperty));

    int i = FindImageButton(hwnd);
    if (i == -1) {
        RestoreProc(hwnd, savedButtonProc);
        return PassOn(savedButtonProc, hwnd, message, wParam, lParam);
    }

    switch (message) {
    case WM_MOUSEMOVE:
        TrackMouseMove(hwnd, i);
        break;
    case WM_LBUTTONDOWN:
        imageButtons[i].pressed = TRUE;
        break;
    case WM_LBUTTONUP:
        imageButtons[i].pressed = FALSE;
        PassOn(savedButtonProc, hwnd, message, wParam, lParam);
        ReleaseCapture();
        return 1;
    case WM_SETCURSOR:
        SetCursor(imageButtons[i].cursor);
        return 1;
    case WM_ENABLE:
        if (!wParam && buttonTheme)
            InvalidateAreaInParent(hwnd);
        break;
    case WM_DESTROY:
        DestroyImageButton(hwnd, i);
        break;
    default:
        break;
    }
    return PassOn(savedButtonProc, hwnd, message, wParam, lParam);
}

static void ResetButtonsOf(HWND parent)
{
    for (size_t k = 0; k < imageButtons.size(); ++k) {
        HWND button = imageButtons[k].hwnd;
        if (GetParent(button) != parent)
            continue;
        imageButtons[k].hot = FALSE;
        imageButtons[k].pressed = FALSE;
        SetWindowPos(button, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
}

LRESULT CALLBACK ImageButtonParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC original = reinterpret_cast<WNDPROC>(GetPropA(hwnd, c_szOriginalProcProperty));

    switch (message) {
    case WM_DRAWITEM:
    {
        DRAWITEMSTRUCT* drawItem = reinterpret_cast<DRAWITEMSTRUCT*>(lParam); // NOLINT(performance-no-int-to-ptr): WM_DRAWITEM passes its structure as an integer
        if (drawItem && drawItem->CtlType == ODT_BUTTON) {
            int i = FindImageButton(drawItem->hwndItem);
            if (i != -1)
                PaintImageButton(drawItem, i);
        }
        break;
    }
    case WM_ENABLE:
        if (!wParam)
            ResetButtonsOf(hwnd);
        break;
    case WM_THEMECHANGED:
        if (IsThemeLibraryLoaded()) {
            if (buttonTheme)
                themeLibrary.CloseThemeData(buttonTheme);
            buttonTheme = themeLibrary.OpenThemeData(hwnd, L"Button");
        }
        break;
    case WM_DESTROY:
        RestoreProc(hwnd, original);
        break;
    default:
        break;
    }
    return PassOn(original, hwnd, message, wParam, lParam);
}
