#ifndef DRAVLIN_IMAGEBUTTON_GDIHOLDERS_H
#define DRAVLIN_IMAGEBUTTON_GDIHOLDERS_H

#include <windows.h>

class ScreenDC
{
public:
    ScreenDC() : m_hdc(GetDC(nullptr)) {}
    ~ScreenDC() { if (m_hdc) ReleaseDC(nullptr, m_hdc); }
    ScreenDC(const ScreenDC &) = delete;
    ScreenDC &operator=(const ScreenDC &) = delete;
    HDC get() const { return m_hdc; }

private:
    HDC m_hdc;
};

class MemoryDC
{
public:
    explicit MemoryDC(HDC compatible) : m_hdc(CreateCompatibleDC(compatible)) {}
    ~MemoryDC() { if (m_hdc) DeleteDC(m_hdc); }
    MemoryDC(const MemoryDC &) = delete;
    MemoryDC &operator=(const MemoryDC &) = delete;
    HDC get() const { return m_hdc; }

private:
    HDC m_hdc;
};

/* Puts the previous object back into the DC when it goes out of scope. */
class Selection
{
public:
    Selection(HDC hdc, HGDIOBJ object) : m_hdc(hdc), m_previous(SelectObject(hdc, object)) {}
    ~Selection() { if (m_previous) SelectObject(m_hdc, m_previous); }
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

private:
    HDC m_hdc;
    HGDIOBJ m_previous;
};

class OwnedBitmap
{
public:
    explicit OwnedBitmap(HBITMAP bitmap = nullptr) : m_bitmap(bitmap) {}
    ~OwnedBitmap() { if (m_bitmap) DeleteObject(m_bitmap); }
    OwnedBitmap(const OwnedBitmap &) = delete;
    OwnedBitmap &operator=(const OwnedBitmap &) = delete;
    HBITMAP get() const { return m_bitmap; }

private:
    HBITMAP m_bitmap;
};

#endif
