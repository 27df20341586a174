#include "Capture.h"

#include "win32/Gdi.h"

namespace {

bool ReadDib(HDC dc, HBITMAP bitmap, int width, int height, Pixels& out)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    out.width = width;
    out.height = height;
    out.bgra.assign(static_cast<size_t>(width) * height, 0);
    if (GetDIBits(dc, bitmap, 0, height, out.bgra.data(), &info, DIB_RGB_COLORS) != height) return false;
    for (auto& p : out.bgra) p &= 0x00FFFFFF;
    return true;
}

} // namespace

bool CaptureScreenRect(const RECT& rc, Pixels& out)
{
    int width = rc.right - rc.left;
    int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return false;
    CScreenDc screen;
    if (!screen.Get()) return false;
    CMemoryDc memory(CreateCompatibleDC(screen.Get()));
    CGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
    if (!memory.Get() || !bitmap.Get()) return false;
    {
        CSelection selected(memory.Get(), bitmap.Get());
        if (!BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), rc.left, rc.top, SRCCOPY)) return false;
    }
    return ReadDib(memory.Get(), bitmap.Get(), width, height, out);
}

bool CaptureWindow(HWND hwnd, Pixels& out)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    RECT rc;
    if (!GetClientRect(hwnd, &rc)) return false;
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return CaptureScreenRect(rc, out);
}

bool ReadBitmapPixels(HBITMAP bitmap, Pixels& out)
{
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info)) return false;
    CScreenDc screen;
    return ReadDib(screen.Get(), bitmap, info.bmWidth, info.bmHeight, out);
}
