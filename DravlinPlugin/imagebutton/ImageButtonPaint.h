#pragma once

#include <windows.h>

void PaintImageButton(DRAWITEMSTRUCT* drawItem, int index);
