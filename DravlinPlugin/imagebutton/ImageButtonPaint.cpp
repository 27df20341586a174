#include "imagebutton/ImageButtonPaint.h"

#include <memory>
#include <new>
#include <string.h>
#include <vsstyle.h>

#include "imagebutton/ImageButtonRecord.h"
#include "imagebutton/ThemeLibrary.h"

namespace {

struct SelectedImages
{
    HANDLE normal;
    HANDLE disabled;
    HANDLE hot;
};

SelectedImages GetImagesOfKind(const ImageButton& r)
{
    if (r.usesIcons)
        return {r.normalIcon, r.disabledIcon, r.hotIcon};
    return {r.normalBitmap, r.disabledBitmap, r.hotBitmap};
}

// Picks the theme state or, for the classic look, the edge; moves rcItem for the pressed look.
int ChooseState(const ImageButton& r, DRAWITEMSTRUCT* drawItem, bool themed)
{
    if (r.pressed && r.hot) {
        if (themed)
            return PBS_PRESSED;
        OffsetRect(&drawItem->rcItem, 1, 1);
        return EDGE_SUNKEN;
    }
    if (r.hot)
        return themed ? PBS_HOT : EDGE_RAISED;
    if (drawItem->itemState & ODS_DISABLED)
        return themed ? PBS_DISABLED : EDGE_RAISED;
    if (drawItem->itemState & ODS_FOCUS)
        return themed ? PBS_DEFAULTED : EDGE_RAISED;
    return themed ? PBS_NORMAL : EDGE_RAISED;
}

// The classic caption in the system's button colours, so that every colour scheme (High Contrast
// among them) keeps it readable on the face. Disabled: the system's gray text, or, where that is
// the face's own colour or the display has no solid gray (GetSysColor then answers 0), the embossed
// form: a highlight one pixel right and down under a shadow.
void DrawClassicCaption(HDC dc, const char* text, int n, const RECT& rcText, bool disabledLook)
{
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    RECT rc = rcText;
    if (!disabledLook) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, text, n, &rc, format);
        return;
    }
    const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
    if (gray != 0 && gray != GetSysColor(COLOR_BTNFACE)) {
        SetTextColor(dc, gray);
        DrawTextA(dc, text, n, &rc, format);
        return;
    }
    RECT rcLight = rcText;
    OffsetRect(&rcLight, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextA(dc, text, n, &rcLight, format);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    DrawTextA(dc, text, n, &rc, format);
}

bool HasImage(const ImageButton& r, UINT itemState)
{
    SelectedImages images = GetImagesOfKind(r);
    if ((itemState & ODS_DISABLED) && images.disabled)
        return true;
    if (r.hot && images.hot)
        return true;
    return images.normal != nullptr;
}

void DrawBitmapAt(HDC dc, HBITMAP bitmap, UINT flags, int x, int y, int w, int h)
{
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, x, y, w, h, flags);
}

void DrawImage(const ImageButton& r, HDC dc, UINT itemState, int x, int y) // NOLINT(bugprone-easily-swappable-parameters): x before y, as the system's drawing calls have them
{
    int w = r.imageWidth;
    int h = r.imageHeight;
    bool disabled = (itemState & ODS_DISABLED) != 0;
    if (!r.usesIcons) {
        if (disabled && r.disabledBitmap)
            DrawBitmapAt(dc, r.disabledBitmap, DST_BITMAP, x, y, w, h);
        else if (disabled)
            DrawBitmapAt(dc, r.normalBitmap, DST_BITMAP | DSS_DISABLED, x, y, w, h);
        else if (r.hot && r.hotBitmap)
            DrawBitmapAt(dc, r.hotBitmap, DST_BITMAP, x, y, w, h);
        else
            DrawBitmapAt(dc, r.normalBitmap, DST_BITMAP, x, y, w, h);
        return;
    }
    if (disabled && r.disabledIcon)
        DrawIconEx(dc, x, y, r.disabledIcon, w, h, 0, nullptr, DI_NORMAL);
    else if (disabled)
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(r.normalIcon), 0, x, y, w, h,
                   DST_ICON | DSS_DISABLED);
    else if (r.hot && r.hotIcon)
        DrawIconEx(dc, x, y, r.hotIcon, w, h, 0, nullptr, DI_NORMAL);
    else
        DrawIconEx(dc, x, y, r.normalIcon, w, h, 0, nullptr, DI_NORMAL);
}

} // namespace

void PaintImageButton(DRAWITEMSTRUCT* drawItem, int index)
{
    if (!drawItem || index < 0 || static_cast<size_t>(index) >= imageButtons.size())
        return;
    const ImageButton r = imageButtons[index];
    HDC dc = drawItem->hDC;
    const bool themed = buttonTheme != nullptr;

    char buttonText[256];
    memset(buttonText, 0, sizeof(buttonText));
    GetWindowTextA(r.hwnd, buttonText, sizeof(buttonText));
    int n = static_cast<int>(strlen(buttonText));

    std::unique_ptr<WCHAR[]> wideText;
    int wideLength = 0;
    if (themed) {
        wideLength = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, buttonText, n, nullptr, 0);
        wideText.reset(new (std::nothrow) WCHAR[wideLength + 1]());
        if (!wideText)
            return;
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, buttonText, n, wideText.get(), wideLength);
    }

    // The hot look comes before the disabled one, as in ChooseState.
    const bool disabledLook = !r.hot && (drawItem->itemState & ODS_DISABLED) != 0;
    int state = ChooseState(r, drawItem, themed);
    bool hasImage = HasImage(r, drawItem->itemState);
    const RECT& rcItem = drawItem->rcItem;
    const int W = r.imageWidth;
    const int H = r.imageHeight;

    RECT temp_rcText = {0, 0, 1, rcItem.bottom};
    if (themed)
        themeLibrary.GetThemeTextExtent(buttonTheme, dc, BP_PUSHBUTTON, state, wideText.get(),
                                        wideLength, DT_CALCRECT, nullptr, &temp_rcText);
    else
        DrawTextA(dc, buttonText, n, &temp_rcText, DT_CALCRECT);
    int T = temp_rcText.right;

    int limit = rcItem.right - W - 6;
    if (T >= limit)
        T = limit - 2;

    RECT rcText = {0, 0, 0, rcItem.bottom};
    RECT rcImage = {0, 0, 0, 0};
    if (hasImage) {
        rcText.left = rcItem.right / 2 - T / 2 + W / 2;
        rcText.right = rcText.left + T + W;
        rcImage.left = rcText.left - W - 3;
        rcImage.top = rcItem.bottom / 2 - H / 2;
    } else {
        rcText.left = rcItem.right / 2 - T / 2;
        rcText.right = rcText.left + T;
    }

    if (themed) {
        themeLibrary.DrawThemeBackground(buttonTheme, dc, BP_PUSHBUTTON, state, &rcItem, nullptr);
        themeLibrary.DrawThemeText(buttonTheme, dc, BP_PUSHBUTTON, state, wideText.get(), wideLength,
                                   DT_SINGLELINE | DT_VCENTER, 0, &rcText);
    } else {
        SetBkMode(dc, TRANSPARENT);
        FillRect(dc, &rcItem, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, const_cast<RECT*>(&rcItem), state, BF_RECT);
        DrawClassicCaption(dc, buttonText, n, rcText, disabledLook);
    }

    if (hasImage)
        DrawImage(r, dc, drawItem->itemState, rcImage.left, rcImage.top);
}
