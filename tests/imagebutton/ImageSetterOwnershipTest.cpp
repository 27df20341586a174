// The setters called again with handles the record already holds, in the same or in other slots:
// nothing the record holds may be destroyed, and every image is destroyed exactly once in the end.
#include <gtest/gtest.h>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"

#include <string>

using namespace ibtest;

namespace {

// What a call passes in one slot: no image, one of three test images, or the keep code.
enum Arg {
    None,
    A,
    B,
    C,
    Keep
};

struct Call
{
    Arg normal;
    Arg disabled;
    Arg hot;
};

struct Case
{
    const char* name;
    Call first;
    Call second;
    bool secondSucceeds;
    // Images that end as the caller's (a normal image replaced by another): the control never destroys them.
    bool callerKeeps[3];
};

const Case cases[] = {
    {"the same three images twice", {A, B, C}, {A, B, C}, true, {}},
    {"one image as normal and disabled, twice", {A, A, C}, {A, A, C}, true, {}},
    {"one image in all three slots, twice", {A, A, A}, {A, A, A}, true, {}},
    {"disabled replaced while normal still holds it", {A, A, C}, {A, B, C}, true, {}},
    {"normal cleared while disabled still holds it", {A, A, C}, {None, A, C}, true, {}},
    {"disabled and hot swapped", {A, B, C}, {A, C, B}, true, {}},
    {"normal moved to the disabled slot", {A, B, C}, {B, A, C}, true, {}},
    {"hot moved to the disabled slot, the old disabled dropped", {A, B, C}, {A, C, None}, true, {}},
    {"a replaced normal image stays the caller's", {A, None, C}, {B, None, C}, true, {true, false, false}},
    {"a failing call gives back the same hot image", {A, None, C}, {A, Keep, C}, false, {}},
};

const char* const slotNames[3] = {"normal", "disabled", "hot"};

std::string Where(const Case& c, const char* slot)
{
    return std::string(c.name) + ": the " + slot + " slot";
}

struct Bitmaps
{
    typedef HBITMAP Handle;
    static Handle Make(COLORREF color) { return MakeSolidBitmap(8, 8, color); }
    static bool Alive(Handle h) { return GetObjectType(h) == OBJ_BITMAP; }
    static BOOL Set(HWND button, Handle n, Handle d, Handle h) { return SetImageButtonBitmaps(button, n, d, h); }
    static Handle Slot(const ImageButton& r, int k)
    {
        return k == 0 ? r.normalBitmap : k == 1 ? r.disabledBitmap
                                                : r.hotBitmap;
    }
    static int Times(const DestroyRecorder& recorder, Handle h) { return recorder.TimesDeleted(h); }
    static void Free(Handle h) { DeleteObject(h); }
};

struct Icons
{
    typedef HICON Handle;
    static Handle Make(COLORREF color) { return MakeSolidIcon(16, 16, color); }
    static bool Alive(Handle h)
    {
        ICONINFO info = {};
        if (!GetIconInfo(h, &info))
            return false;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return true;
    }
    static BOOL Set(HWND button, Handle n, Handle d, Handle h) { return SetImageButtonIcons(button, n, d, h); }
    static Handle Slot(const ImageButton& r, int k)
    {
        return k == 0 ? r.normalIcon : k == 1 ? r.disabledIcon
                                              : r.hotIcon;
    }
    static int Times(const DestroyRecorder& recorder, Handle h) { return recorder.TimesDestroyed(h); }
    static void Free(Handle h) { DestroyIcon(h); }
};

template <typename Kind>
void RunCase(const Case& c)
{
    typedef typename Kind::Handle Handle;
    ButtonWindows windows(100, 40, "owned");
    HWND button = windows.button();
    ASSERT_TRUE(SubclassImageButton(button)) << c.name;

    const Handle images[3] = {Kind::Make(RGB(200, 0, 0)), Kind::Make(RGB(0, 200, 0)), Kind::Make(RGB(0, 0, 200))};
    bool used[3] = {};
    auto value = [&](Arg a) -> Handle {
        if (a == Keep)
            return IMAGE_KEEP;
        if (a == None)
            return nullptr;
        used[a - A] = true;
        return images[a - A];
    };

    DestroyRecorder recorder;
    ASSERT_TRUE(recorder.installed());
    ASSERT_TRUE(Kind::Set(button, value(c.first.normal), value(c.first.disabled), value(c.first.hot))) << c.name;
    EXPECT_EQ(Kind::Set(button, value(c.second.normal), value(c.second.disabled), value(c.second.hot)),
              c.secondSucceeds ? TRUE : FALSE)
        << c.name << ": the second call's result";

    int i = FindImageButton(button);
    ASSERT_NE(i, -1) << c.name;
    for (int k = 0; k < 3; ++k) {
        Handle held = Kind::Slot(imageButtons[i], k);
        if (held) {
            EXPECT_TRUE(Kind::Alive(held)) << Where(c, slotNames[k]) << ": expected a live image, saw a destroyed one";
        }
    }

    DestroyWindow(button);
    for (int k = 0; k < 3; ++k) {
        if (!used[k])
            continue;
        const int expected = c.callerKeeps[k] ? 0 : 1;
        EXPECT_EQ(Kind::Times(recorder, images[k]), expected)
            << c.name << ": image " << char('A' + k) << " destroyed " << Kind::Times(recorder, images[k])
            << " times, expected " << expected;
        if (c.callerKeeps[k]) {
            EXPECT_TRUE(Kind::Alive(images[k])) << c.name << ": the caller's image " << char('A' + k) << " was destroyed";
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (!used[k] || c.callerKeeps[k])
            Kind::Free(images[k]);
    }
}

TEST(ImageSetterOwnership, BitmapsHeldByTheRecordStayAliveAndAreDestroyedOnce)
{
    for (const Case& c : cases)
        RunCase<Bitmaps>(c);
}

TEST(ImageSetterOwnership, IconsHeldByTheRecordStayAliveAndAreDestroyedOnce)
{
    for (const Case& c : cases)
        RunCase<Icons>(c);
}

} // namespace
