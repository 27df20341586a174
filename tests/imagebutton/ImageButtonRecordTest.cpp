#include <gtest/gtest.h>

#include <cstddef>

#include "imagebutton/ImageButton.h"

namespace {

HWND FakeWindow(INT_PTR value)
{
    return reinterpret_cast<HWND>(value);
}

ImageButton RecordFor(HWND hwnd)
{
    ImageButton r = {};
    r.hwnd = hwnd;
    return r;
}

class ImageButtonList : public ::testing::Test
{
protected:
    void TearDown() override { imageButtons.clear(); }
};

TEST_F(ImageButtonList, RecordIsThirteenThirtyTwoBitFieldsInOrder)
{
    // Eight handles, then five 32-bit fields; on x64 the handles are 64 bits wide.
    constexpr size_t h = sizeof(HANDLE);
    static_assert(sizeof(ImageButton) == (h == 4 ? 13 * 4 : 8 * 8 + 6 * 4), "8 handles and 5 32-bit fields");
    EXPECT_EQ(offsetof(ImageButton, hwnd), 0u);
    EXPECT_EQ(offsetof(ImageButton, cursor), 1 * h);
    EXPECT_EQ(offsetof(ImageButton, normalBitmap), 2 * h);
    EXPECT_EQ(offsetof(ImageButton, hotBitmap), 4 * h);
    EXPECT_EQ(offsetof(ImageButton, normalIcon), 5 * h);
    EXPECT_EQ(offsetof(ImageButton, hotIcon), 7 * h);
    EXPECT_EQ(offsetof(ImageButton, usesIcons), 8 * h);
    EXPECT_EQ(offsetof(ImageButton, pressed), 8 * h + 8);
    EXPECT_EQ(offsetof(ImageButton, imageHeight), 8 * h + 16);
}

TEST_F(ImageButtonList, EmptyListAndNullWindowGiveMinusOne)
{
    EXPECT_EQ(FindImageButton(FakeWindow(0x100)), -1);
    EXPECT_EQ(FindImageButton(nullptr), -1);
    ASSERT_TRUE(AppendImageButton(RecordFor(FakeWindow(0x100))));
    EXPECT_EQ(FindImageButton(nullptr), -1);
}

TEST_F(ImageButtonList, FindsTheFirstOfTwoRecordsOfOneWindow)
{
    ImageButton first = RecordFor(FakeWindow(0x200));
    first.imageWidth = 1;
    ImageButton second = RecordFor(FakeWindow(0x200));
    second.imageWidth = 2;
    ASSERT_TRUE(AppendImageButton(RecordFor(FakeWindow(0x100))));
    ASSERT_TRUE(AppendImageButton(first));
    ASSERT_TRUE(AppendImageButton(second));
    int i = FindImageButton(FakeWindow(0x200));
    ASSERT_EQ(i, 1);
    EXPECT_EQ(imageButtons[i].imageWidth, 1);
}

TEST_F(ImageButtonList, RemovalMovesLaterRecordsDownByOne)
{
    for (INT_PTR w = 1; w <= 4; ++w)
        ASSERT_TRUE(AppendImageButton(RecordFor(FakeWindow(w * 0x10))));
    int stale = FindImageButton(FakeWindow(0x30));
    ASSERT_EQ(stale, 2);
    RemoveImageButton(FindImageButton(FakeWindow(0x20)));
    EXPECT_EQ(imageButtons.size(), 3u);
    EXPECT_EQ(FindImageButton(FakeWindow(0x20)), -1);
    EXPECT_EQ(FindImageButton(FakeWindow(0x30)), 1);
    EXPECT_EQ(FindImageButton(FakeWindow(0x40)), 2);
    EXPECT_EQ(imageButtons[stale].hwnd, FakeWindow(0x40)) << "an index kept across a removal points elsewhere";
}

TEST(ImageSlotCodes, StandForHandlesAndIds)
{
    HBITMAP keep = IMAGE_KEEP;
    HICON generateHot = IMAGE_GENERATE_HOT;
    int generateDisabled = IMAGE_GENERATE_DISABLED;
    EXPECT_EQ(reinterpret_cast<INT_PTR>(keep), -1);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(generateHot), -3);
    EXPECT_EQ(generateDisabled, -2);
}

} // namespace
