#include "plugin/PaneDpi.h"

#include <algorithm>
#include <iterator>

#include "res/resource.h"
#include "win32/Gdi.h"
#include "win32/Module.h"

namespace {

const int c_cxReply = 150;
const int c_cyReply = 108;

// The faces that make_bitmaps.py draws, smallest first.
struct CFaceSet
{
    int cx;
    int cy;
    UINT nNormalId;
    UINT nHotId;
};

const CFaceSet c_faceSets[] = {
    {150, 108, IDB_REPLY_NORMAL, IDB_REPLY_HOT},
    {225, 162, IDB_REPLY_NORMAL_150, IDB_REPLY_HOT_150},
    {300, 216, IDB_REPLY_NORMAL_200, IDB_REPLY_HOT_200},
};

// The smallest set that is at least the button's size; above the largest, the largest.
const CFaceSet& ChooseFaceSet(int cx, int cy)
{
    const CFaceSet* pSet = std::find_if(std::begin(c_faceSets), std::end(c_faceSets),
                                        [&](const CFaceSet& set) { return set.cx >= cx && set.cy >= cy; });
    return pSet != std::end(c_faceSets) ? *pSet : c_faceSets[ARRAYSIZE(c_faceSets) - 1];
}

HBITMAP LoadFace(HINSTANCE hInst, UINT nID)
{
    return static_cast<HBITMAP>(::LoadImageA(hInst, MAKEINTRESOURCEA(nID), IMAGE_BITMAP, 0, 0, 0));
}

// A copy of the face at cx by cy in the screen's format; the face itself is freed.
HBITMAP FitFace(HBITMAP hbmFace, int cxFace, int cyFace, int cx, int cy) // NOLINT(bugprone-easily-swappable-parameters): width before height, as the system's drawing calls have them
{
    CGdiObject<HBITMAP> face(hbmFace);
    if (!face)
        return nullptr;
    CScreenDc screen;
    CMemoryDc source(::CreateCompatibleDC(screen.Get()));
    CMemoryDc target(::CreateCompatibleDC(screen.Get()));
    CGdiObject<HBITMAP> fitted(::CreateCompatibleBitmap(screen.Get(), cx, cy));
    if (!source || !target || !fitted)
        return nullptr;
    CSelection sourceSelection(source.Get(), face.Get());
    CSelection targetSelection(target.Get(), fitted.Get());
    ::SetStretchBltMode(target.Get(), HALFTONE);
    ::SetBrushOrgEx(target.Get(), 0, 0, nullptr);
    if (!::StretchBlt(target.Get(), 0, 0, cx, cy, source.Get(), 0, 0, cxFace, cyFace, SRCCOPY))
        return nullptr;
    return fitted.Detach();
}

} // namespace

UINT WindowDpi(HWND hwnd)
{
    // Missing before Windows 10 1607; looked up on each call rather than kept in a global.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto pfnGetDpiForWindow = ExportAs<GetDpiForWindowFn>(::GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    if (pfnGetDpiForWindow) {
        UINT dpi = pfnGetDpiForWindow(hwnd);
        if (dpi)
            return dpi;
    }
    CScreenDc screen;
    int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

CButtonPlace ReplyPlace(UINT dpi)
{
    return {ScaleToDpi(10, dpi), ScaleToDpi(10, dpi), ScaleToDpi(c_cxReply, dpi), ScaleToDpi(c_cyReply, dpi)};
}

CButtonPlace PrintPlace(UINT dpi)
{
    return {ScaleToDpi(125, dpi), ScaleToDpi(10, dpi), ScaleToDpi(100, dpi), ScaleToDpi(30, dpi)};
}

CReplyFaces LoadReplyFaces(HINSTANCE hInst, UINT dpi)
{
    const CButtonPlace place = ReplyPlace(dpi);
    const CFaceSet& set = ChooseFaceSet(place.cx, place.cy);
    HBITMAP hbmNormal = LoadFace(hInst, set.nNormalId);
    HBITMAP hbmHot = LoadFace(hInst, set.nHotId);
    if (set.cx == place.cx && set.cy == place.cy)
        return {hbmNormal, hbmHot};
    return {FitFace(hbmNormal, set.cx, set.cy, place.cx, place.cy), FitFace(hbmHot, set.cx, set.cy, place.cx, place.cy)};
}
