#pragma once

#include <windows.h>

typedef COLORREF (*ColorFilter)(COLORREF color);

COLORREF LightenColor(COLORREF color);
COLORREF GrayColor(COLORREF color);
HBITMAP MakeFilteredBitmap(HBITMAP source, ColorFilter filter);
HICON MakeFilteredIcon(HICON source, ColorFilter filter);
