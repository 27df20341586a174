#pragma once

#include <windows.h>
#include <uxtheme.h>
#include <vector>

struct ImageButton
{
    HWND hwnd;
    HCURSOR cursor;
    HBITMAP normalBitmap;
    HBITMAP disabledBitmap;
    HBITMAP hotBitmap;
    HICON normalIcon;
    HICON disabledIcon;
    HICON hotIcon;
    BOOL usesIcons;
    BOOL hot;
    BOOL pressed;
    LONG imageWidth;
    LONG imageHeight;
};

// A code stands where a handle is expected, and where a resource id is expected.
struct ImageSlotCode
{
    INT_PTR value;

    template <typename T>
    operator T*() const { return reinterpret_cast<T*>(value); }
    constexpr operator int() const { return static_cast<int>(value); }
};

inline constexpr ImageSlotCode IMAGE_KEEP{-1};
inline constexpr ImageSlotCode IMAGE_GENERATE_DISABLED{-2};
inline constexpr ImageSlotCode IMAGE_GENERATE_HOT{-3};

inline bool IsImageSlotCode(const void* handle, ImageSlotCode code)
{
    return reinterpret_cast<INT_PTR>(handle) == code.value;
}

// Where a subclassed button, and its parent, keep the procedure they had before.
inline constexpr char c_szOriginalProcProperty[] = "ImageButtonOriginalProc";

extern std::vector<ImageButton> imageButtons;
extern HTHEME buttonTheme;
extern BOOL themingEnabled;

int FindImageButton(HWND hwnd);
BOOL AppendImageButton(const ImageButton& record);
void RemoveImageButton(int index);
