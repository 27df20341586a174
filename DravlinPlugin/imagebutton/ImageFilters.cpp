#include "imagebutton/ImageFilters.h"

#include "imagebutton/GdiHolders.h"
#include "imagebutton/ImagePixels.h"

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
/* A device context's pixels, as the pixel arithmetic reads and writes them. */
struct DcPixels
{
    HDC dc;
    uint32_t Get(int x, int y) const { return GetPixel(dc, x, y); }
    void Set(int x, int y, uint32_t color) const { SetPixel(dc, x, y, color); }
};
}

/* A memory DC to read the source from and one to write the result into, both like the screen. */
struct FilterDCs
{
    ScreenDC screen;
    MemoryDC source{screen.get()};
    MemoryDC result{screen.get()};
};

HBITMAP MakeFilteredBitmap(HBITMAP source, ColorFilter filter)
{
    if (!source)
        return nullptr;

    FilterDCs dcs;
    const BITMAP bm = BitmapOf(source);

    HBITMAP result = CreateCompatibleBitmap(dcs.screen.get(), bm.bmWidth, bm.bmHeight);
    if (!result)
        return nullptr;

    {
        Selection resultSelection(dcs.result.get(), result);
        Selection sourceSelection(dcs.source.get(), source);
        const DcPixels target{dcs.result.get()};
        FilterPixels(target, DcPixels{dcs.source.get()}, ImageSize{bm.bmWidth, bm.bmHeight}, filter, false);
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
    OwnedBitmap sourceMask(iconInfo.hbmMask);
    OwnedBitmap sourceColor(iconInfo.hbmColor);

    const BITMAP bm = BitmapOf(sourceColor.get());

    const ImageSize size = FilteredIconSize(iconInfo.xHotspot, iconInfo.yHotspot);
    const int width = size.width;
    const int height = size.height;

    OwnedBitmap newColor(CreateBitmap(width, height, bm.bmPlanes, bm.bmBitsPixel, nullptr));
    {
        Selection sourceSelection(dcs.source.get(), sourceColor.get());
        Selection newSelection(dcs.result.get(), newColor.get());
        BitBlt(dcs.result.get(), 0, 0, width, height, dcs.source.get(), 0, 0, SRCCOPY);
        /* Black is where the mask lets the background through. */
        const DcPixels pixels{dcs.result.get()};
        FilterPixels(pixels, pixels, size, filter, true);
    }

    ICONINFO grayedIconInfo = {};
    grayedIconInfo.fIcon = TRUE;
    grayedIconInfo.hbmMask = sourceMask.get();
    grayedIconInfo.hbmColor = newColor.get();
    return CreateIconIndirect(&grayedIconInfo);
}
