#ifndef DRAVLIN_IMAGEBUTTON_IMAGEFILTERS_H
#define DRAVLIN_IMAGEBUTTON_IMAGEFILTERS_H

#include <windows.h>

typedef COLORREF (*ColorFilter)(COLORREF color);

COLORREF LightenColor(COLORREF color);
COLORREF GrayColor(COLORREF color);
HBITMAP MakeFilteredBitmap(HBITMAP source, ColorFilter filter);
HICON MakeFilteredIcon(HICON source, ColorFilter filter);

#endif
