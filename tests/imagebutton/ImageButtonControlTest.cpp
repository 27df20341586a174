/*
 * Exercises the image button module on real windows: subclassing, setting and loading images and
 * cursors, the parent's messages and teardown. The tests call the module's functions, then look at
 * its global record list, at window procedures and properties, and at the handles themselves.
 * Ownership is the main thread: which bitmaps and icons the record destroys, when, and that none
 * is destroyed twice. The record list is shared by all tests in the process, so each must leave it
 * empty for the next.
 */
#include <gtest/gtest.h>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"
#include "imagebutton/ImageFilters.h"

using namespace ibtest;

namespace {

const COLORREF red = RGB(255, 0, 0);
const COLORREF blue = RGB(0, 0, 255);

// Returns a reference into the shared list, so it should be fetched again after buttons are added
// or destroyed. Without a record the test fails but goes on with a zeroed stand-by record, which
// avoids indexing with -1.
const ImageButton& RecordOf(HWND button)
{
    int i = FindImageButton(button);
    EXPECT_NE(i, -1) << "the button has no record";
    static ImageButton none = {};
    return i == -1 ? none : imageButtons[i];
}

// GetObjectType gives 0 for a deleted GDI handle. It knows bitmaps but not icons, so icon tests
// count destructions instead.
bool Alive(HGDIOBJ object)
{
    return GetObjectType(object) != 0;
}

// The A form of the call can return a special handle in place of the address when the window's
// procedure is a Unicode one, so such results are compared with values obtained in the same way.
LONG_PTR ProcOf(HWND hwnd)
{
    return GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
}

TEST(SubclassImageButton, RefusesNullAndButtonsThatAreNotOwnerDrawn)
{
    EXPECT_FALSE(SubclassImageButton(nullptr));
    struct Case
    {
        DWORD type;
        const char* name;
    };
    // Kinds of button that do not draw themselves through the owner. Each must be refused with its
    // procedure, its properties and the record list untouched.
    const Case cases[] = {{BS_PUSHBUTTON, "push"}, {BS_DEFPUSHBUTTON, "default push"}, {BS_CHECKBOX, "check box"}, {BS_GROUPBOX, "group box"}, {BS_AUTORADIOBUTTON, "radio"}, {BS_PUSHBOX, "push box"}};
    ButtonWindows windows(80, 30, "owner");
    for (const Case& c : cases) {
        HWND plain = windows.AddButton(10, 50, 80, 30, c.name, WS_CHILD | c.type);
        LONG_PTR before = ProcOf(plain);
        EXPECT_FALSE(SubclassImageButton(plain)) << c.name;
        EXPECT_EQ(ProcOf(plain), before) << c.name << " lost its procedure";
        EXPECT_EQ(GetPropA(plain, "ImageButtonOriginalProc"), nullptr) << c.name;
        EXPECT_EQ(FindImageButton(plain), -1) << c.name;
        DestroyWindow(plain);
    }
    EXPECT_EQ(ProcOf(windows.parent()), reinterpret_cast<LONG_PTR>(TestParentProc))
        << "a refused button must leave its parent alone";
    EXPECT_TRUE(imageButtons.empty());
}

TEST(SubclassImageButton, MakesAnOwnerDrawnButtonAnImageButton)
{
    ButtonWindows windows(80, 30, "owner");
    HWND button = windows.button();
    LONG_PTR buttonProc = ProcOf(button);
    ASSERT_TRUE(SubclassImageButton(button));

    EXPECT_EQ(ProcOf(button), reinterpret_cast<LONG_PTR>(ImageButtonProc));
    // The old procedure is kept as a window property, from which it is later restored.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(button, "ImageButtonOriginalProc")), buttonProc);
    EXPECT_EQ(ProcOf(windows.parent()), reinterpret_cast<LONG_PTR>(ImageButtonParentProc));
    EXPECT_EQ(GetPropA(windows.parent(), "ImageButtonOriginalProc"), reinterpret_cast<HANDLE>(TestParentProc));
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));

    // Also relies on the earlier tests having left the list empty.
    ASSERT_EQ(imageButtons.size(), 1u);
    const ImageButton& r = imageButtons[0];
    EXPECT_EQ(r.hwnd, button);
    EXPECT_EQ(r.cursor, LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    EXPECT_TRUE(!r.normalBitmap && !r.disabledBitmap && !r.hotBitmap && !r.normalIcon && !r.disabledIcon && !r.hotIcon && !r.usesIcons && !r.hot && !r.pressed && !r.imageWidth && !r.imageHeight)
        << "a new record is zero but for hwnd and cursor";
    EXPECT_EQ(windows.Paint(Canvas(80, 30, 0), 0).CtlType, UINT(ODT_BUTTON)) << "painting a bare button";
}

TEST(SubclassImageButton, SeveralButtonsSubclassTheirParentOnce)
{
    ButtonWindows windows(80, 30, "first");
    HWND second = windows.AddButton(10, 50, 80, 30, "second", WS_CHILD | BS_OWNERDRAW);
    HWND third = windows.AddButton(10, 90, 80, 30, "third", WS_CHILD | BS_OWNERDRAW);

    // The 0 does not mean failure here: the checks below find records for both buttons.
    EXPECT_FALSE(SubclassImageButtons(2, windows.button(), second)) << "the list form always answers 0";
    EXPECT_TRUE(SubclassImageButtonDlgItem(windows.parent(), GetDlgCtrlID(third)));

    EXPECT_EQ(ProcOf(windows.parent()), reinterpret_cast<LONG_PTR>(ImageButtonParentProc));
    // Had the second button subclassed the parent again, the property would hold
    // ImageButtonParentProc, and passing a message on would lead back to the same procedure.
    EXPECT_EQ(GetPropA(windows.parent(), "ImageButtonOriginalProc"), reinterpret_cast<HANDLE>(TestParentProc))
        << "the parent's property must keep the parent's first procedure";
    ASSERT_EQ(imageButtons.size(), 3u);
    EXPECT_EQ(imageButtons[0].hwnd, windows.button());
    EXPECT_EQ(imageButtons[1].hwnd, second);
    EXPECT_EQ(imageButtons[2].hwnd, third);
    EXPECT_EQ(ProcOf(third), reinterpret_cast<LONG_PTR>(ImageButtonProc));
}

// Gives the parent a Unicode procedure, to contrast with the module's ANSI calls.
LRESULT CALLBACK WideParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(SubclassImageButton, AUnicodeParentIsSubclassedOnceAndRestored)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WideParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = L"ImageButtonWideParent";
    ASSERT_TRUE(RegisterClassExW(&wc));
    HWND parent = CreateWindowExW(0, L"ImageButtonWideParent", L"wide", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND one = CreateWindowExA(0, "BUTTON", "one", WS_CHILD | BS_OWNERDRAW, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    HWND two = CreateWindowExA(0, "BUTTON", "two", WS_CHILD | BS_OWNERDRAW, 0, 30, 50, 20, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SubclassImageButton(one));
    // The saved value is remembered rather than compared with WideParentProc, since for a Unicode
    // window it may be a handle instead of the plain address.
    HANDLE saved = GetPropA(parent, "ImageButtonOriginalProc");
    ASSERT_TRUE(SubclassImageButton(two));
    EXPECT_EQ(GetPropA(parent, "ImageButtonOriginalProc"), saved) << "the parent was subclassed twice";
    EXPECT_EQ(ProcOf(parent), reinterpret_cast<LONG_PTR>(ImageButtonParentProc));
    // The popup has no border and starts at the screen's corner, so point (5, 5) lies in its
    // client area. HTCLIENT can come back only if the message reaches the original procedure in
    // working form.
    EXPECT_EQ(SendMessageA(parent, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT) << "messages must reach the parent";

    // Must be set up before the window is destroyed; afterwards there is nothing left to ask about
    // its procedure.
    DestroyWatcher watcher({parent});
    DestroyWindow(parent);
    ASSERT_TRUE(watcher.Of(parent).seen);
    EXPECT_EQ(watcher.Of(parent).proc, reinterpret_cast<LONG_PTR>(saved));
    EXPECT_TRUE(imageButtons.empty());
    // Comes last, because a class cannot be unregistered while a window of it exists.
    UnregisterClassW(L"ImageButtonWideParent", GetModuleHandleA(nullptr));
}

TEST(SubclassImageButton, ASecondCallMakesASecondRecord)
{
    ButtonWindows windows(80, 30, "twice");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    EXPECT_EQ(imageButtons.size(), 2u);
    // A search returns the first match, so the second record is out of reach through the window
    // handle.
    EXPECT_EQ(FindImageButton(windows.button()), 0);
    DestroyWindow(windows.parent());
    EXPECT_EQ(imageButtons.size(), 1u) << "WM_DESTROY removes the first of the two records only";
    // Drops the leftover record, which names a dead window and would upset later tests that count
    // the list.
    imageButtons.clear();
}

// Gives each test a button that already has a record with empty image slots.
class ImageSetters : public ::testing::Test
{
protected:
    ImageSetters() : windows(100, 40, "Go") { SubclassImageButton(windows.button()); }
    HWND button() const { return windows.button(); }
    ButtonWindows windows;
};

TEST_F(ImageSetters, OperationsOnAWindowWithoutRecordFail)
{
    HWND plain = windows.AddButton(10, 60, 80, 30, "plain", WS_CHILD | BS_OWNERDRAW);
    HBITMAP normal = MakeSolidBitmap(4, 4, red);
    HCURSOR cross = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    EXPECT_FALSE(SetImageButtonBitmaps(plain, normal, nullptr, nullptr));
    EXPECT_FALSE(SetImageButtonIcons(plain, nullptr, nullptr, nullptr));
    EXPECT_FALSE(SetImageButtonCursor(plain, cross));
    EXPECT_FALSE(LoadImageButtonCursor(plain, nullptr, 32515));
    EXPECT_FALSE(LoadImageButtonIcons(plain, GetModuleHandleA(nullptr), 301, -1, -1, 16, 16));
    EXPECT_FALSE(LoadImageButtonBitmapsFromProcess(plain, 201, 0, 0));
    // A refused call does not take ownership, so the bitmap is still the test's to delete.
    EXPECT_TRUE(Alive(normal));
    DeleteObject(normal);
}

// Shows that a failed call is not undone. Slots are handled in the order normal, hot, disabled,
// and those filled before the failure keep their new image.
TEST_F(ImageSetters, KeepOnAnEmptySlotFailsAfterTheNormalImageIsStored)
{
    HBITMAP normal = MakeSolidBitmap(20, 14, red);
    EXPECT_FALSE(SetImageButtonBitmaps(button(), normal, nullptr, IMAGE_KEEP));
    EXPECT_EQ(RecordOf(button()).normalBitmap, normal);
    EXPECT_EQ(RecordOf(button()).imageWidth, 0) << "the size is taken only once the call succeeds";

    HBITMAP hot = MakeSolidBitmap(20, 14, blue);
    // The arguments are ordered normal, disabled, hot, unlike the order of processing: the hot
    // bitmap is stored, then keeping the empty disabled slot fails.
    EXPECT_FALSE(SetImageButtonBitmaps(button(), normal, IMAGE_KEEP, hot));
    EXPECT_EQ(RecordOf(button()).hotBitmap, hot) << "the hot slot is set before the disabled one fails";
    EXPECT_EQ(RecordOf(button()).disabledBitmap, nullptr);
}

TEST_F(ImageSetters, KeepLeavesAFilledSlotInPlace)
{
    HBITMAP normal = MakeSolidBitmap(20, 14, red);
    HBITMAP disabled = MakeSolidBitmap(20, 14, RGB(90, 90, 90));
    HBITMAP hot = MakeSolidBitmap(20, 14, blue);
    ASSERT_TRUE(SetImageButtonBitmaps(button(), normal, disabled, hot));
    // Passing the stored normal bitmap again must not destroy it, as the check on all three
    // handles confirms.
    ASSERT_TRUE(SetImageButtonBitmaps(button(), normal, IMAGE_KEEP, IMAGE_KEEP));
    EXPECT_EQ(RecordOf(button()).disabledBitmap, disabled);
    EXPECT_EQ(RecordOf(button()).hotBitmap, hot);
    EXPECT_TRUE(Alive(disabled) && Alive(hot) && Alive(normal));
}

TEST_F(ImageSetters, GenerateDerivesFromTheNormalImageOfTheSameCall)
{
    HBITMAP first = MakeSolidBitmap(20, 14, red);
    ASSERT_TRUE(SetImageButtonBitmaps(button(), first, IMAGE_GENERATE_DISABLED, IMAGE_GENERATE_HOT));
    HBITMAP grayed = RecordOf(button()).disabledBitmap;
    HBITMAP lightened = RecordOf(button()).hotBitmap;
    ASSERT_TRUE(grayed && lightened);
    // Pixel (19, 13) is the last one of a 20 x 14 bitmap, so the filter is seen to reach the far
    // corner.
    EXPECT_EQ(PixelOf(grayed, 19, 13), GrayColor(red));
    EXPECT_EQ(PixelOf(lightened, 0, 0), LightenColor(red));

    // Other in both colour and size, so a derived image made from the previous normal bitmap would
    // be noticed.
    HBITMAP second = MakeSolidBitmap(30, 10, blue);
    ASSERT_TRUE(SetImageButtonBitmaps(button(), second, IMAGE_GENERATE_DISABLED, IMAGE_GENERATE_HOT));
    const ImageButton& r = RecordOf(button());
    EXPECT_EQ(PixelOf(r.disabledBitmap, 0, 0), GrayColor(blue)) << "saw " << Describe(PixelOf(r.disabledBitmap, 0, 0));
    EXPECT_EQ(PixelOf(r.hotBitmap, 29, 9), LightenColor(blue));
    EXPECT_EQ(InfoOf(r.hotBitmap).bmWidth, 30);
    EXPECT_FALSE(Alive(grayed)) << "the replaced generated image must be destroyed";
    EXPECT_FALSE(Alive(lightened));
    EXPECT_TRUE(Alive(first)) << "a replaced normal bitmap stays the caller's";
    EXPECT_EQ(r.imageWidth, 30);
    EXPECT_EQ(r.imageHeight, 10);
    // The record no longer refers to it, so teardown will not destroy it and the test has to.
    DeleteObject(first);
}

// There is nothing to derive from without a normal image, for bitmaps and icons alike.
TEST_F(ImageSetters, GeneratingFromNoNormalImageFails)
{
    EXPECT_FALSE(SetImageButtonBitmaps(button(), nullptr, nullptr, IMAGE_GENERATE_HOT));
    EXPECT_FALSE(SetImageButtonIcons(button(), nullptr, IMAGE_GENERATE_DISABLED, nullptr));
}

// Hot and disabled bitmaps belong to the record once set, so replacing or clearing them destroys
// them. The normal slot differs: a null destroys its bitmap, while replacing it with another
// handle leaves the old one alive for the caller.
TEST_F(ImageSetters, AHandleReplacesAndNullClearsWithDestruction)
{
    HBITMAP normal = MakeSolidBitmap(20, 14, red);
    HBITMAP hot1 = MakeSolidBitmap(20, 14, blue);
    HBITMAP hot2 = MakeSolidBitmap(20, 14, blue);
    HBITMAP disabled = MakeSolidBitmap(20, 14, blue);
    ASSERT_TRUE(SetImageButtonBitmaps(button(), normal, disabled, hot1));
    ASSERT_TRUE(SetImageButtonBitmaps(button(), normal, nullptr, hot2));
    EXPECT_FALSE(Alive(hot1)) << "a replaced hot bitmap is destroyed";
    EXPECT_FALSE(Alive(disabled)) << "a cleared disabled bitmap is destroyed";
    EXPECT_EQ(RecordOf(button()).hotBitmap, hot2);
    EXPECT_EQ(RecordOf(button()).disabledBitmap, nullptr);

    ASSERT_TRUE(SetImageButtonBitmaps(button(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(Alive(normal)) << "null in the normal slot destroys the stored normal bitmap";
    EXPECT_FALSE(Alive(hot2));
    EXPECT_EQ(RecordOf(button()).imageWidth, 0) << "no normal bitmap leaves a size of 0 x 0";
    EXPECT_EQ(RecordOf(button()).imageHeight, 0);
}

TEST_F(ImageSetters, SizesFollowTheNormalBitmapOrTheIconDefault)
{
    HBITMAP normal = MakeSolidBitmap(20, 14, red);
    ASSERT_TRUE(SetImageButtonBitmaps(button(), normal, nullptr, nullptr));
    EXPECT_EQ(RecordOf(button()).imageWidth, 20);
    EXPECT_EQ(RecordOf(button()).imageHeight, 14);
    EXPECT_FALSE(RecordOf(button()).usesIcons);

    ButtonWindows other(100, 40, "icon");
    ASSERT_TRUE(SubclassImageButton(other.button()));
    // Made at 32 x 32 to show that the record does not take its size from the icon.
    HICON icon = MakeSolidIcon(32, 32, red);
    ASSERT_TRUE(SetImageButtonIcons(other.button(), icon, IMAGE_GENERATE_DISABLED, IMAGE_GENERATE_HOT));
    // Fetched only after both buttons have their records, so no later insertion disturbs the
    // reference.
    const ImageButton& r = RecordOf(other.button());
    EXPECT_TRUE(r.usesIcons);
    EXPECT_EQ(r.imageWidth, 16) << "an icon button without a size is drawn 16 x 16";
    EXPECT_EQ(r.imageHeight, 16);
    EXPECT_EQ(IconColorAt(r.disabledIcon, 3, 3), GrayColor(red));
    EXPECT_EQ(IconColorAt(r.hotIcon, 3, 3), LightenColor(red));
}

TEST_F(ImageSetters, LoadedIconsKeepTheGivenSize)
{
    ASSERT_TRUE(LoadImageButtonIcons(button(), GetModuleHandleA(nullptr), 301, IMAGE_GENERATE_DISABLED,
                                     IMAGE_GENERATE_HOT, 24, 20));
    const ImageButton& r = RecordOf(button());
    EXPECT_EQ(r.imageWidth, 24);
    EXPECT_EQ(r.imageHeight, 20);
    ASSERT_NE(r.normalIcon, nullptr);
    // The hot icon is derived from the loaded resource, whose colour is RGB(10, 180, 40).
    EXPECT_EQ(IconColorAt(r.hotIcon, 1, 1), LightenColor(RGB(10, 180, 40)));
    ASSERT_TRUE(SetImageButtonIcons(button(), r.normalIcon, IMAGE_KEEP, IMAGE_KEEP));
    EXPECT_EQ(RecordOf(button()).imageWidth, 24) << "a later icon setter keeps a size that is set";

    ButtonWindows other(100, 40, "icon");
    ASSERT_TRUE(SubclassImageButton(other.button()));
    // A width and height of 0 fall back to 16 x 16, the same default as when no size was ever
    // given.
    ASSERT_TRUE(LoadImageButtonIconsFromProcess(other.button(), 301, 0, 0, 0, 0));
    EXPECT_EQ(RecordOf(other.button()).imageWidth, 16);
    EXPECT_EQ(RecordOf(other.button()).imageHeight, 16);
}

TEST_F(ImageSetters, LoadedBitmapsComeFromTheModule)
{
    // The hot image comes from a resource of its own, while the disabled one is computed from
    // resource 201.
    ASSERT_TRUE(LoadImageButtonBitmapsFromProcess(button(), 201, IMAGE_GENERATE_DISABLED, 202));
    const ImageButton& r = RecordOf(button());
    EXPECT_EQ(r.imageWidth, 20);
    EXPECT_EQ(r.imageHeight, 14);
    EXPECT_EQ(PixelOf(r.normalBitmap, 0, 0), RGB(200, 30, 60));
    EXPECT_EQ(PixelOf(r.hotBitmap, 0, 0), RGB(30, 60, 220));
    EXPECT_EQ(PixelOf(r.disabledBitmap, 0, 0), GrayColor(RGB(200, 30, 60)));
}

TEST_F(ImageSetters, FailedBitmapLoadReleasesWhatItLoadedAndTheRecordForgetsIt)
{
    HINSTANCE exe = GetModuleHandleA(nullptr);
    DestroyRecorder recorder;
    ASSERT_TRUE(recorder.installed());

    // Resources 201 and 202 are loaded and stored, then IMAGE_KEEP fails on the empty disabled
    // slot. The call must release both bitmaps and also clear their slots, or the record would
    // point at dead handles.
    EXPECT_FALSE(LoadImageButtonBitmaps(button(), exe, 201, IMAGE_KEEP, 202 /* hot */));
    ASSERT_EQ(recorder.Deleted().size(), 2u) << "the normal and hot bitmaps that the call loaded";
    HGDIOBJ loadedNormal = recorder.Deleted()[0];
    HGDIOBJ loadedHot = recorder.Deleted()[1];
    EXPECT_FALSE(Alive(loadedNormal));
    EXPECT_FALSE(Alive(loadedHot));
    const ImageButton& r = RecordOf(button());
    EXPECT_EQ(r.normalBitmap, nullptr) << "the record still holds a released bitmap";
    EXPECT_EQ(r.hotBitmap, nullptr);

    // Prefilled with a colour that neither resource uses, so a pixel of RGB(200, 30, 60) could
    // come only from the released normal bitmap.
    Canvas canvas(100, 40, RGB(1, 2, 3));
    windows.Paint(canvas, 0);
    EXPECT_EQ(canvas.Count(RGB(200, 30, 60)), 0) << "nothing is drawn from a released bitmap";

    DestroyWindow(windows.button());
    // Still 1 after the button is gone: a slot left uncleared would have led to a second deletion
    // here.
    EXPECT_EQ(recorder.TimesDeleted(loadedNormal), 1) << "a released bitmap destroyed again on WM_DESTROY";
    EXPECT_EQ(recorder.TimesDeleted(loadedHot), 1);
}

TEST_F(ImageSetters, FailedBitmapLoadLeavesEarlierImagesOfTheRecord)
{
    HBITMAP kept = MakeSolidBitmap(20, 14, blue);
    ASSERT_TRUE(SetImageButtonBitmaps(button(), MakeSolidBitmap(20, 14, red), nullptr, kept));
    DestroyRecorder recorder;
    // Keeping the hot slot is fine because it is filled; keeping the empty disabled slot is what
    // makes the call fail.
    EXPECT_FALSE(LoadImageButtonBitmapsFromProcess(button(), 201, IMAGE_KEEP, IMAGE_KEEP));
    EXPECT_EQ(RecordOf(button()).hotBitmap, kept) << "a slot the failed call did not fill stays";
    EXPECT_TRUE(Alive(kept));
    EXPECT_EQ(RecordOf(button()).normalBitmap, nullptr);
    // One deletion, for the bitmap that the call itself loaded.
    EXPECT_EQ(recorder.Deleted().size(), 1u);
}

TEST_F(ImageSetters, FailedIconLoadReleasesWhatItLoadedAndTheRecordForgetsIt)
{
    DestroyRecorder recorder;
    ASSERT_TRUE(recorder.installed());
    EXPECT_FALSE(LoadImageButtonIcons(button(), GetModuleHandleA(nullptr), 301, IMAGE_GENERATE_DISABLED,
                                      IMAGE_KEEP, 24, 24));
    ASSERT_EQ(recorder.Destroyed().size(), 1u);
    HICON loaded = recorder.Destroyed()[0];
    EXPECT_EQ(RecordOf(button()).normalIcon, nullptr);
    // Destroying the button gives the record its chance to destroy the icon a second time; the
    // count must stay at 1.
    DestroyWindow(windows.button());
    EXPECT_EQ(recorder.TimesDestroyed(loaded), 1);
}

TEST_F(ImageSetters, CursorSetters)
{
    HWND second = windows.AddButton(10, 60, 80, 30, "second", WS_CHILD | BS_OWNERDRAW);
    ASSERT_TRUE(SubclassImageButton(second));
    HCURSOR cross = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));

    // A null cursor is refused and the earlier one stays in place.
    EXPECT_FALSE(SetImageButtonCursor(button(), nullptr));
    EXPECT_EQ(RecordOf(button()).cursor, arrow);
    EXPECT_TRUE(SetImageButtonCursor(button(), cross));
    EXPECT_EQ(RecordOf(button()).cursor, cross);
    EXPECT_EQ(RecordOf(second).cursor, arrow);

    EXPECT_FALSE(SetAllImageButtonsCursor(nullptr));
    // Changes every record, whereas the single-button forms leave the other buttons alone, as the
    // later checks on both buttons show.
    EXPECT_TRUE(LoadAllImageButtonsCursor(nullptr, 32513 /* I-beam */));
    HCURSOR ibeam = RecordOf(second).cursor;
    EXPECT_NE(ibeam, nullptr);
    EXPECT_NE(ibeam, arrow);
    EXPECT_EQ(RecordOf(button()).cursor, ibeam);

    EXPECT_TRUE(LoadImageButtonCursor(second, nullptr, 32515 /* cross */));
    EXPECT_NE(RecordOf(second).cursor, ibeam);
    EXPECT_EQ(RecordOf(button()).cursor, ibeam);
    EXPECT_FALSE(LoadImageButtonCursor(second, GetModuleHandleA(nullptr), 999)) << "no such cursor";
}

TEST(ImageButtonDestroy, DestroysEachImageOnceAndRestoresBothProcedures)
{
    ButtonWindows windows(150, 108, "Reply");
    HWND button = windows.button();
    HWND parent = windows.parent();
    LONG_PTR buttonProc = ProcOf(button);
    ASSERT_TRUE(SubclassImageButton(button));
    HBITMAP face = MakeSolidBitmap(150, 108, RGB(128, 128, 128));
    HBITMAP hot = MakeSolidBitmap(150, 108, blue);
    // The same bitmap goes into the normal and the disabled slot. Teardown has to notice the
    // shared handle, since deleting slot by slot would delete it twice.
    ASSERT_TRUE(SetImageButtonBitmaps(button, face, face, hot));

    // Installed after the images are set, so it records teardown only.
    DestroyRecorder recorder;
    ASSERT_TRUE(recorder.installed());
    DestroyWatcher watcher({button, parent});
    // Destroying the parent takes its child button along, so one call covers the cleanup of both
    // windows.
    DestroyWindow(parent);

    EXPECT_EQ(recorder.TimesDeleted(face), 1) << "a bitmap in two slots must be destroyed once";
    EXPECT_EQ(recorder.TimesDeleted(hot), 1);
    EXPECT_FALSE(Alive(face));
    EXPECT_FALSE(Alive(hot));
    EXPECT_EQ(FindImageButton(button), -1);
    EXPECT_TRUE(imageButtons.empty());

    AfterDestroy b = watcher.Of(button);
    AfterDestroy p = watcher.Of(parent);
    ASSERT_TRUE(b.seen && p.seen);
    // The watcher holds what each window looked like after WM_DESTROY, with the original procedure
    // back and the property removed.
    EXPECT_EQ(b.proc, buttonProc) << "the button's procedure was not restored";
    EXPECT_EQ(b.property, nullptr);
    EXPECT_EQ(p.proc, reinterpret_cast<LONG_PTR>(TestParentProc)) << "the parent's procedure was not restored";
    EXPECT_EQ(p.property, nullptr);
}

TEST(ImageButtonDestroy, DestroysIconsOnceAndKeepsOtherRecords)
{
    ButtonWindows windows(100, 40, "icons");
    HWND second = windows.AddButton(10, 60, 80, 30, "second", WS_CHILD | BS_OWNERDRAW);
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_TRUE(SubclassImageButton(second));
    HICON icon = MakeSolidIcon(16, 16, red);
    HICON hot = MakeSolidIcon(16, 16, blue);
    ASSERT_TRUE(SetImageButtonIcons(windows.button(), icon, icon, hot));
    HBITMAP other = MakeSolidBitmap(8, 8, red);
    ASSERT_TRUE(SetImageButtonBitmaps(second, other, nullptr, nullptr));

    DestroyRecorder recorder;
    DestroyWindow(windows.button());
    EXPECT_EQ(recorder.TimesDestroyed(icon), 1);
    EXPECT_EQ(recorder.TimesDestroyed(hot), 1);
    EXPECT_EQ(recorder.TimesDeleted(other), 0);
    ASSERT_EQ(imageButtons.size(), 1u);
    // Removing the first record moves the second to index 0; its bitmap must not be touched.
    EXPECT_EQ(imageButtons[0].hwnd, second);
    EXPECT_EQ(ProcOf(windows.parent()), reinterpret_cast<LONG_PTR>(ImageButtonParentProc))
        << "the parent stays subclassed while it lives";
}

// A disabled parent stops its buttons from getting mouse input, so stale hot or pressed flags have
// to be cleared by the parent's procedure. It must pick out its own children from a list shared by
// all parents.
TEST(ImageButtonParent, DisablingTheParentResetsTheFlagsOfItsButtons)
{
    ButtonWindows a(80, 30, "a");
    HWND a2 = a.AddButton(10, 50, 80, 30, "a2", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW);
    ButtonWindows b(80, 30, "b");
    for (HWND w : {a.button(), a2, b.button()})
        ASSERT_TRUE(SubclassImageButton(w));
    // Set by hand to avoid simulating the mouse; all three records start from the same state.
    for (ImageButton& r : imageButtons)
        r.hot = r.pressed = TRUE;

    EnableWindow(a.parent(), FALSE);
    EXPECT_FALSE(RecordOf(a.button()).hot || RecordOf(a.button()).pressed);
    EXPECT_FALSE(RecordOf(a2).hot || RecordOf(a2).pressed);
    EXPECT_TRUE(RecordOf(b.button()).hot && RecordOf(b.button()).pressed) << "another parent's button changed";

    // Set again because the disabling above cleared two of the records, which would make the next
    // check meaningless.
    for (ImageButton& r : imageButtons)
        r.hot = r.pressed = TRUE;
    EnableWindow(a.parent(), TRUE);
    EXPECT_TRUE(RecordOf(a.button()).hot) << "enabling resets nothing";
}

TEST(ImageButtonParent, ThemeChangeWithoutThemeLibraryChangesNothing)
{
    ButtonWindows windows(80, 30, "classic");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    // Sent to the parent, whose subclass procedure is the one under test; no theme handle may
    // appear.
    SendMessageA(windows.parent(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(buttonTheme, nullptr);
}

TEST(ImageButtonProcedure, AWindowWithoutRecordGetsItsProcedureBack)
{
    ButtonWindows windows(80, 30, "lost");
    HWND button = windows.button();
    LONG_PTR buttonProc = ProcOf(button);
    ASSERT_TRUE(SubclassImageButton(button));
    // Simulates a button that is still subclassed but whose record is gone.
    imageButtons.clear();
    char text[16] = {};
    // A single message is enough: the procedure finds no record, puts the original one back,
    // removes the property and still passes this message on.
    SendMessageA(button, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "lost") << "the message must still reach the button's own procedure";
    EXPECT_EQ(ProcOf(button), buttonProc);
    EXPECT_EQ(GetPropA(button, "ImageButtonOriginalProc"), nullptr);
}

} // namespace
