#include <gtest/gtest.h>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageFilters.h"

using namespace ibtest;

namespace {

struct ChannelCase
{
    BYTE in;
    BYTE out;
};

TEST(LightenColor, MovesEachChannelFortyPercentTowardWhite)
{
    const ChannelCase cases[] = {{0, 102}, {50, 132}, {100, 162}, {128, 178}, {200, 222}, {254, 254}, {255, 255}};
    for (const ChannelCase& c : cases) {
        EXPECT_EQ(LightenColor(RGB(c.in, 0, 0)), RGB(c.out, 102, 102)) << "red " << int(c.in);
        EXPECT_EQ(LightenColor(RGB(0, c.in, 0)), RGB(102, c.out, 102)) << "green " << int(c.in);
        EXPECT_EQ(LightenColor(RGB(255, 255, c.in)), RGB(255, 255, c.out)) << "blue " << int(c.in);
    }
}

TEST(LightenColor, ClearsTheTopByte)
{
    EXPECT_EQ(LightenColor(0xFF000000 | RGB(0, 50, 100)), RGB(102, 132, 162));
}

TEST(GrayColor, GivesTheLightenedTruncatedLuma)
{
    struct Case
    {
        COLORREF in;
        BYTE out;
        const char* name;
    };
    const Case cases[] = {
        {RGB(255, 255, 255), 255, "white"},
        {RGB(0, 0, 0), 102, "black"},
        {RGB(255, 0, 0), 147, "red (luma 76)"},
        {RGB(0, 255, 0), 191, "green (luma 149)"},
        {RGB(0, 0, 255), 119, "blue (luma 29)"},
        {RGB(128, 128, 128), 178, "gray 128 (luma truncates to 127)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrayColor(c.in), RGB(c.out, c.out, c.out)) << c.name << ": saw " << Describe(GrayColor(c.in));
}

TEST(MakeFilteredBitmap, NullSourceGivesNull)
{
    EXPECT_EQ(MakeFilteredBitmap(nullptr, GrayColor), nullptr);
}

TEST(MakeFilteredBitmap, ResultHasTheSourceSizeInTheScreenFormat)
{
    HBITMAP source = MakeSolidBitmap(150, 108, RGB(10, 20, 30), 24);
    ASSERT_NE(source, nullptr);
    HBITMAP result = MakeFilteredBitmap(source, LightenColor);
    ASSERT_NE(result, nullptr);

    HDC screen = GetDC(nullptr);
    int screenBits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    BITMAP bm = InfoOf(result);
    EXPECT_EQ(bm.bmWidth, 150);
    EXPECT_EQ(bm.bmHeight, 108);
    EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, screenBits) << "the result is not in the screen's format";
    EXPECT_EQ(InfoOf(source).bmBitsPixel, 24) << "the source must be left as it was";
    EXPECT_EQ(PixelOf(result, 149, 107), LightenColor(RGB(10, 20, 30)));
    EXPECT_EQ(PixelOf(source, 149, 107), RGB(10, 20, 30)) << "the source was changed";

    DeleteObject(result);
    DeleteObject(source);
}

TEST(MakeFilteredBitmap, FiltersEveryPixelBlackIncluded)
{
    const std::vector<COLORREF> pixels = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0),
                                          RGB(0, 255, 0), RGB(0, 0, 255), RGB(128, 128, 128)};
    const BYTE gray[] = {102, 255, 147, 191, 119, 178};
    HBITMAP source = MakeBitmapFromPixels(3, 2, pixels);
    HBITMAP grayed = MakeFilteredBitmap(source, GrayColor);
    HBITMAP lightened = MakeFilteredBitmap(source, LightenColor);
    ASSERT_TRUE(grayed && lightened);
    for (int i = 0; i < 6; ++i) {
        COLORREF seen = PixelOf(grayed, i % 3, i / 3);
        EXPECT_EQ(seen, RGB(gray[i], gray[i], gray[i])) << "gray at pixel " << i << ", saw " << Describe(seen);
    }
    EXPECT_EQ(PixelOf(lightened, 0, 0), RGB(102, 102, 102)) << "black is filtered in a bitmap";
    EXPECT_EQ(PixelOf(lightened, 2, 0), RGB(255, 102, 102));
    EXPECT_EQ(PixelOf(lightened, 2, 1), RGB(178, 178, 178));
    DeleteObject(source);
    DeleteObject(grayed);
    DeleteObject(lightened);
}

TEST(MakeFilteredIcon, NullSourceGivesNull)
{
    EXPECT_EQ(MakeFilteredIcon(nullptr, GrayColor), nullptr);
}

TEST(MakeFilteredIcon, KeepsBlackAndFiltersTheRest)
{
    std::vector<COLORREF> pixels(16 * 16, RGB(255, 0, 0));
    pixels[0] = RGB(0, 0, 0);
    pixels[17] = RGB(0, 0, 0);
    pixels[255] = RGB(255, 255, 255);
    HICON source = MakeIconFromPixels(16, 16, pixels);
    ASSERT_NE(source, nullptr);
    HICON grayed = MakeFilteredIcon(source, GrayColor);
    ASSERT_NE(grayed, nullptr);

    EXPECT_EQ(IconColorAt(grayed, 0, 0), RGB(0, 0, 0)) << "black must stay black in an icon";
    EXPECT_EQ(IconColorAt(grayed, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(IconColorAt(grayed, 5, 5), RGB(147, 147, 147)) << "saw " << Describe(IconColorAt(grayed, 5, 5));
    EXPECT_EQ(IconColorAt(grayed, 15, 15), RGB(255, 255, 255));
    EXPECT_EQ(IconColorAt(source, 5, 5), RGB(255, 0, 0)) << "the source was changed";
    SIZE size = SizeOfIcon(grayed);
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(grayed, &info));
    EXPECT_TRUE(info.fIcon);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(grayed);
    DestroyIcon(source);
}

TEST(MakeFilteredIcon, SizeIsTwiceTheHotSpotNotTheSourceSize)
{
    std::vector<COLORREF> pixels(32 * 32, RGB(0, 255, 0));
    HICON source = MakeIconFromPixels(32, 32, pixels, FALSE, 5, 7);
    ASSERT_NE(source, nullptr);
    ICONINFO sourceInfo = {};
    ASSERT_TRUE(GetIconInfo(source, &sourceInfo));
    DeleteObject(sourceInfo.hbmColor);
    DeleteObject(sourceInfo.hbmMask);
    ASSERT_EQ(sourceInfo.xHotspot, 5u) << "the fixture's hot spot did not stick";
    ASSERT_EQ(sourceInfo.yHotspot, 7u);

    HICON lightened = MakeFilteredIcon(source, LightenColor);
    ASSERT_NE(lightened, nullptr);
    SIZE size = SizeOfIcon(lightened);
    EXPECT_EQ(size.cx, 10);
    EXPECT_EQ(size.cy, 14);
    EXPECT_EQ(IconColorAt(lightened, 9, 13), RGB(102, 255, 102));
    DestroyIcon(lightened);
    DestroyIcon(source);
}

} // namespace
