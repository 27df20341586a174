#include "imagebutton/ImageFilters.h"

#include "imagebutton/ImagePixels.h"
#include "win32/Gdi.h"

COLORREF LightenColor(COLORREF color)
{
    return LightenPixel(color);
}

COLORREF GrayColor(COLORREF color)
{
    return GrayPixel(color);
}

static BITMAP BitmapOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObjectA(bitmap, sizeof(bm), &bm);
    return bm;
}

namespace {
// A device context's pixels, as the pixel arithmetic reads and writes them.
struct DcPixels
{
    HDC dc;
    uint32_t Get(int x, int y) const { return GetPixel(dc, x, y); }
    void Set(int x, int y, uint32_t color) const { SetPixel(dc, x, y, color); }
};
}

// A memory DC to read the source from and one to write the result into, both like the screen.
struct FilterDCs
{
    CScreenDc screen;
    CMemoryDc source{CreateCompatibleDC(screen.Get())};
    CMemoryDc result{CreateCompatibleDC(screen.Get())};
};

HBITMAP MakeFilteredBitmap(HBITMAP source, ColorFilter filter)
{
    if (!source)
        return nullptr;

    FilterDCs dcs;
    const BITMAP bm = BitmapOf(source);

    HBITMAP result = CreateCompatibleBitmap(dcs.screen.Get(), bm.bmWidth, bm.bmHeight);
    if (!result)
        return nullptr;

    {
        CSelection resultSelection(dcs.result.Get(), result);
        CSelection sourceSelection(dcs.source.Get(), source);
        const DcPixels target{dcs.result.Get()};
        FilterPixels(target, DcPixels{dcs.source.Get()}, ImageSize{bm.bmWidth, bm.bmHeight}, filter, false);
    }
    return result;
}

HICON MakeFilteredIcon(HICON source, ColorFilter filter)
{
    if (!source)
        return nullptr;

    FilterDCs dcs;

    ICONINFO iconInfo = {};
    if (!GetIconInfo(source, &iconInfo))
        return nullptr;
    CGdiObject<HBITMAP> sourceMask(iconInfo.hbmMask);
    CGdiObject<HBITMAP> sourceColor(iconInfo.hbmColor);

    const BITMAP bm = BitmapOf(sourceColor.Get());

    const ImageSize size = FilteredIconSize(iconInfo.xHotspot, iconInfo.yHotspot);
    const int width = size.width;
    const int height = size.height;

    CGdiObject<HBITMAP> newColor(CreateBitmap(width, height, bm.bmPlanes, bm.bmBitsPixel, nullptr));
    {
        CSelection sourceSelection(dcs.source.Get(), sourceColor.Get());
        CSelection newSelection(dcs.result.Get(), newColor.Get());
        BitBlt(dcs.result.Get(), 0, 0, width, height, dcs.source.Get(), 0, 0, SRCCOPY);
        // Black is where the mask lets the background through.
        const DcPixels pixels{dcs.result.Get()};
        FilterPixels(pixels, pixels, size, filter, true);
    }

    ICONINFO grayedIconInfo = {};
    grayedIconInfo.fIcon = TRUE;
    grayedIconInfo.hbmMask = sourceMask.Get();
    grayedIconInfo.hbmColor = newColor.Get();
    return CreateIconIndirect(&grayedIconInfo);
}
