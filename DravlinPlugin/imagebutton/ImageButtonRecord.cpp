#include "imagebutton/ImageButtonRecord.h"

#include <new>

std::vector<ImageButton> imageButtons;
HTHEME buttonTheme = nullptr;
BOOL themingEnabled = FALSE;

int FindImageButton(HWND hwnd)
{
    for (size_t i = 0; i < imageButtons.size(); ++i) {
        if (imageButtons[i].hwnd == hwnd)
            return static_cast<int>(i);
    }
    return -1;
}

BOOL AppendImageButton(const ImageButton& record)
{
    try {
        imageButtons.push_back(record);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

void RemoveImageButton(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= imageButtons.size())
        return;
    imageButtons.erase(imageButtons.begin() + index);
}
