#pragma once
// The pane at its window's DPI: where its buttons go and which faces the Reply button shows.
#include <windows.h>

// The DPI that the system gives the window: its own where the system has GetDpiForWindow, else
// the screen's.
UINT WindowDpi(HWND hwnd);

// A length of the 96-DPI layout at dpi, rounded as the system rounds.
inline int ScaleToDpi(int nLength, UINT dpi)
{
    return ::MulDiv(nLength, static_cast<int>(dpi), 96);
}

struct CButtonPlace
{
    int x;
    int y;
    int cx;
    int cy;
};

CButtonPlace ReplyPlace(UINT dpi);
CButtonPlace PrintPlace(UINT dpi);

// The Reply button's faces for a DPI, owned by the caller until an image button takes them.
struct CReplyFaces
{
    HBITMAP hbmNormal;
    HBITMAP hbmHot;
};

// The faces drawn for the nearest scale at or above the DPI, as they are when they fit the button,
// otherwise scaled to it with HALFTONE; null faces where a resource could not be loaded.
CReplyFaces LoadReplyFaces(HINSTANCE hInst, UINT dpi);
