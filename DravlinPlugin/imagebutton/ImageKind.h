#pragma once

#include <windows.h>

#include "imagebutton/ImageFilters.h"

// How one kind of image (bitmap or icon) is made and destroyed.
template <typename Handle>
struct ImageKind;

template <>
struct ImageKind<HBITMAP>
{
    static void Destroy(HBITMAP h) { DeleteObject(h); }
    static HBITMAP Filter(HBITMAP h, ColorFilter f) { return MakeFilteredBitmap(h, f); }
};

template <>
struct ImageKind<HICON>
{
    static void Destroy(HICON h) { DestroyIcon(h); }
    static HICON Filter(HICON h, ColorFilter f) { return MakeFilteredIcon(h, f); }
};

// Destroys each handle once: the plug-in gives one bitmap as normal and disabled image.
template <typename Handle, size_t N>
void DestroyDistinct(const Handle (&handles)[N])
{
    for (size_t k = 0; k < N; ++k) {
        if (!handles[k])
            continue;
        bool seen = false;
        for (size_t j = 0; j < k; ++j)
            seen = seen || handles[j] == handles[k];
        if (!seen)
            ImageKind<Handle>::Destroy(handles[k]);
    }
}

// Only the low 16 bits of a resource id name the resource.
inline LPCSTR MakeResourceName(int id)
{
    return MAKEINTRESOURCEA(static_cast<WORD>(id & 0xFFFF));
}
