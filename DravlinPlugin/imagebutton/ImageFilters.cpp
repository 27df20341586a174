#include "imagebutton/ImageFilters.h"

#include "win32/Gdi.h"

// The x87 unit keeps more than double precision in its registers; a stored double has exactly
// double precision, so that white stays white instead of truncating from 254.999...
static double Rounded(double value)
{
    volatile double stored = value;
    return stored;
}

static BYTE LightenChannel(BYTE x)
{
    double lifted = Rounded((255 - x) * 0.4);
    return static_cast<BYTE>(static_cast<int>(Rounded(lifted + x)) & 0xFF);
}

COLORREF LightenColor(COLORREF color)
{
    return RGB(LightenChannel(GetRValue(color)), LightenChannel(GetGValue(color)),
               LightenChannel(GetBValue(color)));
}

COLORREF GrayColor(COLORREF color)
{
    double luma = Rounded(GetRValue(color) * 0.299);
    luma = Rounded(luma + Rounded(GetGValue(color) * 0.587));
    luma = Rounded(luma + Rounded(GetBValue(color) * 0.114));
    COLORREF gray = (static_cast<COLORREF>(luma) & 0xFF) * 0x010101;
    return LightenColor(gray);
}

static BITMAP BitmapOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObjectA(bitmap, sizeof(bm), &bm);
    return bm;
}

// Writes the filtered colour of each source pixel to the target; with keepBlack, black pixels are left as they are.
static void FilterPixels(HDC target, HDC source, int width, int height, ColorFilter filter, bool keepBlack)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = GetPixel(source, x, y);
            if (!keepBlack || c != 0)
                SetPixel(target, x, y, filter(c));
        }
    }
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
        FilterPixels(dcs.result.Get(), dcs.source.Get(), bm.bmWidth, bm.bmHeight, filter, false);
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

    // The hot spot of an icon is its centre, so twice it is the icon's size.
    int width = 2 * static_cast<int>(iconInfo.xHotspot);
    int height = 2 * static_cast<int>(iconInfo.yHotspot);

    CGdiObject<HBITMAP> newColor(CreateBitmap(width, height, bm.bmPlanes, bm.bmBitsPixel, nullptr));
    {
        CSelection sourceSelection(dcs.source.Get(), sourceColor.Get());
        CSelection newSelection(dcs.result.Get(), newColor.Get());
        BitBlt(dcs.result.Get(), 0, 0, width, height, dcs.source.Get(), 0, 0, SRCCOPY);
        // Black is where the mask lets the background through.
        FilterPixels(dcs.result.Get(), dcs.result.Get(), width, height, filter, true);
    }

    ICONINFO grayedIconInfo = {};
    grayedIconInfo.fIcon = TRUE;
    grayedIconInfo.hbmMask = sourceMask.Get();
    grayedIconInfo.hbmColor = newColor.Get();
    return CreateIconIndirect(&grayedIconInfo);
}
