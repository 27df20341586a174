#include "imagebutton/ImageButton.h"

#include <commctrl.h>
#include <stdarg.h>

#include "imagebutton/ImageKind.h"
#include "imagebutton/ThemeLibrary.h"

static void SubclassWindow(HWND hwnd, WNDPROC proc)
{
    LONG_PTR current = GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
    SetPropA(hwnd, c_szOriginalProcProperty, reinterpret_cast<HANDLE>(current)); // NOLINT(performance-no-int-to-ptr): a window property holds the procedure as a handle
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

void EnableImageButtonTheming()
{
    themingEnabled = TRUE;
}

BOOL SubclassImageButton(HWND button)
{
    if (!button)
        return FALSE;
    LONG style = GetWindowLongA(button, GWL_STYLE);
    if ((style & BS_OWNERDRAW) != BS_OWNERDRAW)
        return FALSE;

    if (!buttonTheme && themingEnabled) {
        InitCommonControls();
        if (LoadThemeLibrary())
            buttonTheme = themeLibrary.OpenThemeData(button, L"Button");
    }

    ImageButton record = {};
    record.hwnd = button;
    record.cursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    if (!AppendImageButton(record))
        return FALSE;

    HWND parent = GetParent(button);
    if (parent && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(parent, GWLP_WNDPROC)) != ImageButtonParentProc) // NOLINT(performance-no-int-to-ptr): the system gives the window procedure as an integer
        SubclassWindow(parent, ImageButtonParentProc);

    SubclassWindow(button, ImageButtonProc);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return TRUE;
}

BOOL SubclassImageButtonDlgItem(HWND parent, int id)
{
    return SubclassImageButton(GetDlgItem(parent, id));
}

BOOL SubclassImageButtons(int count, ...) // NOLINT(cert-dcl50-cpp): the module's C interface takes the buttons as variable arguments
{
    va_list buttons;
    va_start(buttons, count);
    for (int i = 0; i < count; ++i)
        SubclassImageButton(va_arg(buttons, HWND));
    va_end(buttons);
    return FALSE;
}

static HCURSOR LoadButtonCursor(HINSTANCE instance, int cursorId)
{
    return static_cast<HCURSOR>(LoadImageA(instance, MakeResourceName(cursorId), IMAGE_CURSOR, 0, 0,
                                           LR_DEFAULTSIZE));
}

BOOL SetImageButtonCursor(HWND button, HCURSOR cursor)
{
    int i = FindImageButton(button);
    if (i == -1 || !cursor)
        return FALSE;
    imageButtons[i].cursor = cursor;
    return TRUE;
}

BOOL LoadImageButtonCursor(HWND button, HINSTANCE instance, int cursorId)
{
    if (FindImageButton(button) == -1)
        return FALSE;
    return SetImageButtonCursor(button, LoadButtonCursor(instance, cursorId));
}

BOOL SetAllImageButtonsCursor(HCURSOR cursor)
{
    if (!cursor)
        return FALSE;
    for (ImageButton& r : imageButtons)
        r.cursor = cursor;
    return TRUE;
}

BOOL LoadAllImageButtonsCursor(HINSTANCE instance, int cursorId)
{
    return SetAllImageButtonsCursor(LoadButtonCursor(instance, cursorId));
}
