#include <gtest/gtest.h>

#include <string>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"

using namespace ibtest;

namespace {

const COLORREF backdrop = RGB(255, 0, 255);
const COLORREF normalColor = RGB(200, 30, 60);
const COLORREF disabledColor = RGB(90, 160, 90);
const COLORREF hotColor = RGB(30, 60, 220);

ImageButton& RecordOf(HWND button)
{
    return imageButtons[FindImageButton(button)];
}

// The caption width the classic style measures: DrawText's extent, as on the item's DC.
int MeasureCaption(const std::string& caption, int height)
{
    Canvas scratch(1, 1, 0);
    RECT r = {0, 0, 1, height};
    DrawTextA(scratch.dc(), caption.c_str(), static_cast<int>(caption.size()), &r, DT_CALCRECT);
    return r.right;
}

POINT ExpectedImageOrigin(int width, int height, int imageWidth, int imageHeight, int captionWidth)
{
    int limit = width - imageWidth - 6;
    int T = captionWidth >= limit ? limit - 2 : captionWidth;
    int textLeft = width / 2 - T / 2 + imageWidth / 2;
    return POINT{textLeft - imageWidth - 3, height / 2 - imageHeight / 2};
}

std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

TEST(ClassicPaint, FaceAndRaisedEdges)
{
    ButtonWindows windows(120, 40, "");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    Canvas canvas(120, 40, backdrop);
    DRAWITEMSTRUCT dis = windows.Paint(canvas, 0);

    EXPECT_EQ(Show(dis.rcItem), Show(RECT{0, 0, 120, 40})) << "the normal look leaves rcItem";
    struct Probe
    {
        int x, y;
        int sysColor;
        const char* what;
    };
    const Probe probes[] = {
        {60, 20, COLOR_BTNFACE, "face"},
        {0, 20, COLOR_3DLIGHT, "outer left"},
        {1, 20, COLOR_BTNHIGHLIGHT, "inner left"},
        {60, 0, COLOR_3DLIGHT, "outer top"},
        {60, 1, COLOR_BTNHIGHLIGHT, "inner top"},
        {119, 20, COLOR_3DDKSHADOW, "outer right"},
        {118, 20, COLOR_BTNSHADOW, "inner right"},
        {60, 39, COLOR_3DDKSHADOW, "outer bottom"},
        {60, 38, COLOR_BTNSHADOW, "inner bottom"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(canvas.At(p.x, p.y), GetSysColor(p.sysColor))
            << p.what << ": expected " << Describe(GetSysColor(p.sysColor)) << ", saw " << Describe(canvas.At(p.x, p.y));
    EXPECT_EQ(canvas.Count(backdrop), 0) << "the face must cover the whole item";
}

TEST(ClassicPaint, PressedLookIsSunkenAndMovedOnePixelRightAndDown)
{
    ButtonWindows windows(120, 40, "");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_TRUE(SetImageButtonBitmaps(windows.button(), MakeSolidBitmap(16, 12, normalColor), nullptr, nullptr));
    RecordOf(windows.button()).hot = TRUE;
    RecordOf(windows.button()).pressed = TRUE;
    Canvas canvas(120, 40, backdrop);
    DRAWITEMSTRUCT dis = windows.Paint(canvas, 0);

    EXPECT_EQ(Show(dis.rcItem), Show(RECT{1, 1, 121, 41}));
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(canvas.At(0, y), backdrop) << "column 0 must stay untouched, row " << y;
    for (int x = 0; x < 120; ++x)
        ASSERT_EQ(canvas.At(x, 0), backdrop) << "row 0 must stay untouched, column " << x;
    EXPECT_EQ(canvas.At(1, 20), GetSysColor(COLOR_BTNSHADOW)) << "sunken outer left, saw " << Describe(canvas.At(1, 20));
    EXPECT_EQ(canvas.At(2, 20), GetSysColor(COLOR_3DDKSHADOW)) << "sunken inner left";
    EXPECT_EQ(canvas.At(60, 1), GetSysColor(COLOR_BTNSHADOW)) << "sunken outer top";
    EXPECT_EQ(canvas.At(119, 20), GetSysColor(COLOR_3DLIGHT)) << "sunken inner right";
    EXPECT_EQ(canvas.At(60, 39), GetSysColor(COLOR_3DLIGHT)) << "sunken inner bottom";

    POINT at = ExpectedImageOrigin(121, 41, 16, 12, MeasureCaption("", 41));
    EXPECT_EQ(Show(canvas.BoundsOf(normalColor)), Show(RECT{at.x, at.y, at.x + 16, at.y + 12}))
        << "the layout must follow the moved rectangle";
}

TEST(ClassicPaint, PressedWithoutHotIsTheRaisedLook)
{
    ButtonWindows windows(120, 40, "");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    RecordOf(windows.button()).pressed = TRUE;
    Canvas canvas(120, 40, backdrop);
    DRAWITEMSTRUCT dis = windows.Paint(canvas, 0);
    EXPECT_EQ(dis.rcItem.left, 0);
    EXPECT_EQ(canvas.At(0, 20), GetSysColor(COLOR_3DLIGHT));
}

int CountInside(const Canvas& canvas, COLORREF color)
{
    int n = 0;
    for (int y = 2; y < canvas.height() - 2; ++y)
        for (int x = 2; x < canvas.width() - 2; ++x)
            n += canvas.At(x, y) == color;
    return n;
}

// The caption in the system's button colours (the colour scheme decides, see PaintContrastTest).
TEST(ClassicPaint, CaptionIsInTheButtonTextColoursDisabledInGrayText)
{
    const COLORREF text = GetSysColor(COLOR_BTNTEXT), gray = GetSysColor(COLOR_GRAYTEXT);
    ASSERT_NE(text, gray) << "this scheme draws both captions alike";
    ASSERT_NE(gray, GetSysColor(COLOR_BTNFACE)) << "this scheme has the embossed disabled caption";
    ButtonWindows windows(120, 40, "MMMM");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    Canvas enabled(120, 40, backdrop);
    SetTextColor(enabled.dc(), RGB(1, 2, 3));
    windows.Paint(enabled, 0);
    Canvas disabled(120, 40, backdrop);
    windows.Paint(disabled, ODS_DISABLED);

    EXPECT_GT(CountInside(enabled, text), 10) << "no caption pixel in COLOR_BTNTEXT " << Describe(text);
    EXPECT_EQ(CountInside(enabled, RGB(1, 2, 3)), 0) << "the caption is drawn in the DC's own text colour";
    EXPECT_EQ(CountInside(enabled, gray), 0);
    EXPECT_GT(CountInside(disabled, gray), 10) << "no caption pixel in COLOR_GRAYTEXT " << Describe(gray);
    EXPECT_EQ(CountInside(disabled, text), 0);
    EXPECT_EQ(GetTextColor(disabled.dc()), gray) << "the disabled text colour is left in the DC";

    RecordOf(windows.button()).hot = TRUE;
    Canvas hotDisabled(120, 40, backdrop);
    windows.Paint(hotDisabled, ODS_DISABLED);
    EXPECT_EQ(CountInside(hotDisabled, gray), 0) << "hot comes before disabled for the face";
}

// GetSysColor(COLOR_GRAYTEXT) answers 0 where the display has no solid gray; every other colour
// is the scheme's.
using GetSysColorFn = DWORD(WINAPI*)(int);
GetSysColorFn g_pfnGetSysColor = nullptr;
int g_nGrayTextAsked = 0;
DWORD WINAPI GetSysColorWithoutSolidGray(int index)
{
    if (index != COLOR_GRAYTEXT)
        return g_pfnGetSysColor(index);
    ++g_nGrayTextAsked;
    return 0;
}

TEST(ClassicPaint, DisabledCaptionIsEmbossedWhereTheDisplayHasNoSolidGray)
{
    const COLORREF highlight = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW);
    ASSERT_NE(highlight, GetSysColor(COLOR_BTNFACE));
    ASSERT_NE(shadow, GetSysColor(COLOR_BTNFACE));
    CImportPatch patch(GetModuleHandleA(nullptr), "GetSysColor", reinterpret_cast<void*>(GetSysColorWithoutSolidGray));
    ASSERT_TRUE(patch.Applied());
    g_pfnGetSysColor = reinterpret_cast<GetSysColorFn>(patch.Original());
    g_nGrayTextAsked = 0;

    ButtonWindows windows(120, 40, "MMMM");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    Canvas disabled(120, 40, backdrop);
    windows.Paint(disabled, ODS_DISABLED);

    ASSERT_GT(g_nGrayTextAsked, 0) << "the paint did not ask for COLOR_GRAYTEXT through the patched import";
    EXPECT_EQ(CountInside(disabled, RGB(0, 0, 0)), 0) << "the caption is drawn in the 0 that stands for no gray";
    EXPECT_GT(CountInside(disabled, highlight), 10) << "no embossed highlight " << Describe(highlight);
    EXPECT_GT(CountInside(disabled, shadow), 10) << "no embossed shadow " << Describe(shadow);
}

struct ImageCase
{
    const char* name;
    UINT itemState;
    BOOL hot;
    bool withDisabled;
    bool withHot;
    COLORREF expected;
};

const ImageCase imageCases[] = {
    {"normal", 0, FALSE, true, true, normalColor},
    {"focused", ODS_FOCUS, FALSE, true, true, normalColor},
    {"hot", 0, TRUE, true, true, hotColor},
    {"hot without hot image", 0, TRUE, true, false, normalColor},
    {"disabled", ODS_DISABLED, FALSE, true, true, disabledColor},
    {"disabled and hot", ODS_DISABLED, TRUE, true, true, disabledColor},
};

// Walks the image table with one kind of image (bitmaps or icons), each made cx by cy in one colour.
template <class Image, class MakeSolid>
void ExpectImageFollowsTable(BOOL (*setImages)(HWND, Image, Image, Image), MakeSolid makeSolid, int cx, int cy)
{
    for (const ImageCase& c : imageCases) {
        ButtonWindows windows(120, 40, "Go");
        ASSERT_TRUE(SubclassImageButton(windows.button()));
        ASSERT_TRUE(setImages(windows.button(), makeSolid(cx, cy, normalColor),
                              c.withDisabled ? makeSolid(cx, cy, disabledColor) : nullptr,
                              c.withHot ? makeSolid(cx, cy, hotColor) : nullptr));
        RecordOf(windows.button()).hot = c.hot;
        Canvas canvas(120, 40, backdrop);
        windows.Paint(canvas, c.itemState);
        POINT at = ExpectedImageOrigin(120, 40, cx, cy, MeasureCaption("Go", 40));
        EXPECT_EQ(Show(canvas.BoundsOf(c.expected)), Show(RECT{at.x, at.y, at.x + cx, at.y + cy})) << c.name;
        EXPECT_EQ(canvas.Count(c.expected), cx * cy) << c.name;
    }
}

TEST(ClassicPaint, BitmapFollowsTheImageTable)
{
    ExpectImageFollowsTable(
        SetImageButtonBitmaps, [](int cx, int cy, COLORREF color) { return MakeSolidBitmap(cx, cy, color); }, 16, 12);
}

TEST(ClassicPaint, IconFollowsTheImageTable)
{
    ExpectImageFollowsTable(SetImageButtonIcons, MakeSolidIcon, 16, 16);
}

TEST(ClassicPaint, DisabledWithoutDisabledImageIsEmbossed)
{
    for (bool icons : {false, true}) {
        ButtonWindows windows(120, 40, "");
        ASSERT_TRUE(SubclassImageButton(windows.button()));
        if (icons)
            ASSERT_TRUE(SetImageButtonIcons(windows.button(), MakeSolidIcon(16, 16, normalColor), nullptr, nullptr));
        else
            ASSERT_TRUE(SetImageButtonBitmaps(windows.button(), MakeSolidBitmap(16, 16, normalColor), nullptr, nullptr));
        Canvas plain(120, 40, backdrop);
        windows.Paint(plain, 0);
        Canvas disabled(120, 40, backdrop);
        windows.Paint(disabled, ODS_DISABLED);
        const char* kind = icons ? "icon" : "bitmap";

        EXPECT_EQ(plain.Count(normalColor), 256) << kind;
        EXPECT_EQ(disabled.Count(normalColor), 0) << kind << ": the normal image is drawn as it is";
        EXPECT_FALSE(disabled.SameAs(plain)) << kind;
        POINT at = ExpectedImageOrigin(120, 40, 16, 16, MeasureCaption("", 40));
        int shadow = 0;
        for (int y = at.y; y < at.y + 17; ++y)
            for (int x = at.x; x < at.x + 17; ++x)
                shadow += disabled.At(x, y) == GetSysColor(COLOR_BTNSHADOW);
        EXPECT_GT(shadow, 100) << kind << ": no embossed shadow where the image stands";
    }
}

struct LayoutCase
{
    int width, height, imageWidth, imageHeight;
    const char* caption;
};

TEST(ClassicPaint, ImageStandsWhereTheLayoutFormulasPutIt)
{
    const LayoutCase cases[] = {
        {120, 40, 16, 12, "Go"},
        {101, 31, 15, 9, "Odd"},
        {150, 108, 20, 14, ""},
        {100, 40, 20, 14, "WWWWWWWWWWWWWWWWWWWWWWWW"}, // caption at the limit: laid out 100 - 20 - 8 wide
        {60, 30, 10, 10, "Much too long a caption"},
    };
    for (const LayoutCase& c : cases) {
        ButtonWindows windows(c.width, c.height, c.caption);
        ASSERT_TRUE(SubclassImageButton(windows.button()));
        ASSERT_TRUE(SetImageButtonBitmaps(windows.button(), MakeSolidBitmap(c.imageWidth, c.imageHeight, normalColor),
                                          nullptr, nullptr));
        Canvas canvas(c.width, c.height, backdrop);
        windows.Paint(canvas, 0);
        POINT at = ExpectedImageOrigin(c.width, c.height, c.imageWidth, c.imageHeight,
                                       MeasureCaption(c.caption, c.height));
        ASSERT_GE(at.x, 0) << "case out of the canvas: " << c.caption;
        EXPECT_EQ(Show(canvas.BoundsOf(normalColor)), Show(RECT{at.x, at.y, at.x + c.imageWidth, at.y + c.imageHeight}))
            << c.width << " x " << c.height << " \"" << c.caption << "\"";
    }
    EXPECT_EQ(ExpectedImageOrigin(100, 40, 20, 14, 200).x, 1) << "the limit case of the table above";
}

TEST(ClassicPaint, CaptionAloneIsCentredAndLimited)
{
    struct Case
    {
        int width;
        const char* caption;
        bool limited;
    };
    const Case cases[] = {{120, "Go", false}, {121, "Centre me", false}, {60, "WWWWWWWWWWWWWWWW", true}};
    for (const Case& c : cases) {
        ButtonWindows windows(c.width, 30, c.caption);
        ASSERT_TRUE(SubclassImageButton(windows.button()));
        Canvas canvas(c.width, 30, backdrop);
        windows.Paint(canvas, 0);
        int T = MeasureCaption(c.caption, 30);
        ASSERT_EQ(T >= c.width - 6, c.limited) << c.caption;
        if (c.limited)
            T = c.width - 6 - 2;
        int left = c.width / 2 - T / 2;
        RECT ink = canvas.BoundsOf(RGB(0, 0, 0));
        EXPECT_GE(ink.left, left) << c.caption << ": caption starts before rcText.left " << left;
        EXPECT_LE(ink.left, left + 2) << c.caption << ": caption is not drawn from rcText.left " << left;
        EXPECT_LE(ink.right, left + T) << c.caption << ": caption runs past rcText.right";
    }
}

TEST(ClassicPaint, CaptionIsCutTo255Characters)
{
    const std::string head(255, 'i');
    const std::string caption = head + std::string(100, 'W');
    ButtonWindows windows(1600, 30, caption.c_str());
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_TRUE(SetImageButtonBitmaps(windows.button(), MakeSolidBitmap(10, 10, normalColor), nullptr, nullptr));
    Canvas canvas(1600, 30, backdrop);
    windows.Paint(canvas, 0);
    int cut = MeasureCaption(head, 30);
    int whole = MeasureCaption(caption, 30);
    ASSERT_LT(cut, 1600 - 16) << "fixture: the cut caption must fit";
    ASSERT_NE(ExpectedImageOrigin(1600, 30, 10, 10, cut).x, ExpectedImageOrigin(1600, 30, 10, 10, whole).x);
    POINT at = ExpectedImageOrigin(1600, 30, 10, 10, cut);
    EXPECT_EQ(canvas.BoundsOf(normalColor).left, at.x) << "the layout must use the first 255 characters only";
}

TEST(ClassicPaint, ANullImageIsNotDrawn)
{
    ButtonWindows windows(120, 40, "");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    HBITMAP hot = MakeSolidBitmap(16, 12, hotColor);
    ASSERT_TRUE(SetImageButtonBitmaps(windows.button(), nullptr, nullptr, hot));
    Canvas idle(120, 40, backdrop);
    windows.Paint(idle, 0);
    EXPECT_EQ(idle.Count(hotColor), 0);
    EXPECT_GE(idle.Count(GetSysColor(COLOR_BTNFACE)), 116 * 36) << "only the face where no image is drawn";

    RecordOf(windows.button()).hot = TRUE;
    Canvas hotCanvas(120, 40, backdrop);
    windows.Paint(hotCanvas, 0);
    POINT at = ExpectedImageOrigin(120, 40, 0, 0, MeasureCaption("", 40));
    EXPECT_EQ(hotCanvas.BoundsOf(hotColor).left, at.x)
        << "a hot image alone is drawn, laid out with the size of the missing normal image (0 x 0)";
}

TEST(ClassicPaint, OtherControlTypesAndPlainButtonsAreNotPainted)
{
    ButtonWindows windows(120, 40, "Go");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    HWND plain = windows.AddButton(10, 60, 120, 40, "plain", WS_CHILD | BS_OWNERDRAW);
    Canvas canvas(120, 40, backdrop);
    windows.PaintButton(plain, canvas, 0);
    EXPECT_EQ(canvas.Count(backdrop), 120 * 40) << "a button without record was painted";

    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_STATIC;
    dis.hwndItem = windows.button();
    dis.hDC = canvas.dc();
    dis.rcItem = RECT{0, 0, 120, 40};
    SendMessageA(windows.parent(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    GdiFlush();
    EXPECT_EQ(canvas.Count(backdrop), 120 * 40) << "a control type other than ODT_BUTTON was painted";
}

} // namespace
