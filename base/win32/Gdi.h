#pragma once
// GDI objects, icons and device contexts, and the two scope guards drawing code needs.
#include <windows.h>

#include "win32/Holder.h"

template <class H>
struct GdiTraits : NullEmptyTraits<H>
{
    static void Free(H h) { DeleteObject(h); }
};
struct IconTraits : NullEmptyTraits<HICON>
{
    static void Free(HICON hicon) { DestroyIcon(hicon); }
};
struct DcTraits : NullEmptyTraits<HDC>
{
    static void Free(HDC hdc) { DeleteDC(hdc); }
};

template <class H>
using CGdiObject = CHolder<GdiTraits<H>>;
using CIcon = CHolder<IconTraits>;
using CMemoryDc = CHolder<DcTraits>;

// The screen's DC, given back with ReleaseDC.
class CScreenDc
{
public:
    CScreenDc() : m_hdc(GetDC(nullptr)) {}
    CScreenDc(const CScreenDc&) = delete;
    CScreenDc& operator=(const CScreenDc&) = delete;
    ~CScreenDc()
    {
        if (m_hdc)
            ReleaseDC(nullptr, m_hdc);
    }
    HDC Get() const { return m_hdc; }

private:
    HDC m_hdc;
};

// An object selected into a DC for the scope; what was selected before goes back at its end.
class CSelection
{
public:
    CSelection(HDC hdc, HGDIOBJ hobj) : m_hdc(hdc), m_hobjOld(SelectObject(hdc, hobj)) {}
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;
    ~CSelection()
    {
        if (m_hobjOld)
            SelectObject(m_hdc, m_hobjOld);
    }

private:
    HDC m_hdc;
    HGDIOBJ m_hobjOld;
};
