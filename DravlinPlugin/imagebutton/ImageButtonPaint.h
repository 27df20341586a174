#ifndef DRAVLIN_IMAGEBUTTON_PAINT_H
#define DRAVLIN_IMAGEBUTTON_PAINT_H

#include <windows.h>

void PaintImageButton(DRAWITEMSTRUCT* drawItem, int index);

#endif
