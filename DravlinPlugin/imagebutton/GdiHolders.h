#ifndef DRAVLIN_IMAGEBUTTON_GDIHOLDERS_H
#define DRAVLIN_IMAGEBUTTON_GDIHOLDERS_H

#include <windows.h>

/* Owns one GDI handle and gives it back through Release when it goes out of scope. */
template <typename Handle, void (*Release)(Handle)>
class GdiHolder
{
public:
    explicit GdiHolder(Handle handle = nullptr) : m_handle(handle) {}
    ~GdiHolder()
    {
        if (m_handle) Release(m_handle);
    }
    GdiHolder(const GdiHolder&) = delete;
    GdiHolder& operator=(const GdiHolder&) = delete;
    Handle get() const { return m_handle; }

private:
    Handle m_handle;
};

inline void ReleaseScreenDC(HDC hdc) { ReleaseDC(nullptr, hdc); }
inline void DeleteMemoryDC(HDC hdc) { DeleteDC(hdc); }
inline void DeleteOwnedBitmap(HBITMAP bitmap) { DeleteObject(bitmap); }

class ScreenDC : public GdiHolder<HDC, ReleaseScreenDC>
{
public:
    ScreenDC() : GdiHolder(GetDC(nullptr)) {}
};

class MemoryDC : public GdiHolder<HDC, DeleteMemoryDC>
{
public:
    explicit MemoryDC(HDC compatible) : GdiHolder(CreateCompatibleDC(compatible)) {}
};

/* Puts the previous object back into the DC when it goes out of scope. */
class Selection
{
public:
    Selection(HDC hdc, HGDIOBJ object) : m_hdc(hdc), m_previous(SelectObject(hdc, object)) {}
    ~Selection()
    {
        if (m_previous) SelectObject(m_hdc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_previous;
};

using OwnedBitmap = GdiHolder<HBITMAP, DeleteOwnedBitmap>;

#endif
