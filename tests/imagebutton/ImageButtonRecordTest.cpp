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
    static_assert(sizeof(ImageButton) == 13 * 4, "13 fields of 32 bits");
    EXPECT_EQ(offsetof(ImageButton, hwnd), 0u);
    EXPECT_EQ(offsetof(ImageButton, cursor), 4u);
    EXPECT_EQ(offsetof(ImageButton, normalBitmap), 8u);
    EXPECT_EQ(offsetof(ImageButton, hotBitmap), 16u);
    EXPECT_EQ(offsetof(ImageButton, normalIcon), 20u);
    EXPECT_EQ(offsetof(ImageButton, hotIcon), 28u);
    EXPECT_EQ(offsetof(ImageButton, usesIcons), 32u);
    EXPECT_EQ(offsetof(ImageButton, pressed), 40u);
    EXPECT_EQ(offsetof(ImageButton, imageHeight), 48u);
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
