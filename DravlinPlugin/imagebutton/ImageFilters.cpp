#include "imagebutton/ImageFilters.h"

#include "imagebutton/GdiHolders.h"

/* The x87 unit keeps more than double precision in its registers; a stored double has exactly
   double precision, so that white stays white instead of truncating from 254.999... */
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

HBITMAP MakeFilteredBitmap(HBITMAP source, ColorFilter filter)
{
    if (!source)
        return nullptr;

    ScreenDC screen;
    MemoryDC resultDC(screen.get());
    MemoryDC sourceDC(screen.get());

    BITMAP bm = {};
    GetObjectA(source, sizeof(bm), &bm);

    HBITMAP result = CreateCompatibleBitmap(screen.get(), bm.bmWidth, bm.bmHeight);
    if (!result)
        return nullptr;

    {
        Selection resultSelection(resultDC.get(), result);
        Selection sourceSelection(sourceDC.get(), source);
        for (int y = 0; y < bm.bmHeight; ++y)
        {
            for (int x = 0; x < bm.bmWidth; ++x)
                SetPixel(resultDC.get(), x, y, filter(GetPixel(sourceDC.get(), x, y)));
        }
    }
    return result;
}

HICON MakeFilteredIcon(HICON source, ColorFilter filter)
{
    if (!source)
        return nullptr;

    ScreenDC screen;
    MemoryDC sourceDC(screen.get());
    MemoryDC newDC(screen.get());

    ICONINFO iconInfo = {};
    if (!GetIconInfo(source, &iconInfo))
        return nullptr;
    OwnedBitmap sourceMask(iconInfo.hbmMask);
    OwnedBitmap sourceColor(iconInfo.hbmColor);

    BITMAP bm = {};
    GetObjectA(sourceColor.get(), sizeof(bm), &bm);

    /* The hot spot of an icon is its centre, so twice it is the icon's size. */
    int width = 2 * static_cast<int>(iconInfo.xHotspot);
    int height = 2 * static_cast<int>(iconInfo.yHotspot);

    OwnedBitmap newColor(CreateBitmap(width, height, bm.bmPlanes, bm.bmBitsPixel, nullptr));
    {
        Selection sourceSelection(sourceDC.get(), sourceColor.get());
        Selection newSelection(newDC.get(), newColor.get());
        BitBlt(newDC.get(), 0, 0, width, height, sourceDC.get(), 0, 0, SRCCOPY);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                COLORREF c = GetPixel(newDC.get(), x, y);
                /* Black is where the mask lets the background through. */
                if (c != 0)
                    SetPixel(newDC.get(), x, y, filter(c));
            }
        }
    }

    ICONINFO grayedIconInfo = {};
    grayedIconInfo.fIcon = TRUE;
    grayedIconInfo.hbmMask = sourceMask.get();
    grayedIconInfo.hbmColor = newColor.get();
    return CreateIconIndirect(&grayedIconInfo);
}
