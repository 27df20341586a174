/*
 * Checks the image button's painting and its handling of the theme library while visual styles are
 * on. The fixture sets the enabling flag, then a test creates a button and subclasses it, which
 * loads the library and opens buttonTheme; the flag must be set before that step. Painted canvases
 * are compared with faces drawn directly through themeLibrary. The library, the theme handle and
 * the flag are globals shared by the buttons, so a test that clears the handle to get the classic
 * look puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vsstyle.h>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"
#include "imagebutton/ThemeLibrary.h"

using namespace ibtest;

namespace {

// Painted and reference canvases start from the same colour, so pixels the theme leaves untouched
// compare equal.
const COLORREF backdrop = RGB(255, 0, 255);
// Marks the test bitmap, which is then located by colour alone; neither the face nor the caption
// may contain it.
const COLORREF normalColor = RGB(200, 30, 60);

// The button must be subclassed already: the index found is used without a check.
ImageButton& RecordOf(HWND button)
{
    return imageButtons[FindImageButton(button)];
}

class ThemedPaint : public ::testing::Test
{
protected:
    void SetUp() override { EnableImageButtonTheming(); }
    // Resets just the flag, so that later tests start without theming; the library itself goes
    // with the last button.
    void TearDown() override { themingEnabled = FALSE; }
};

// The face alone, as the theme draws it for one state.
void DrawReferenceFace(const Canvas& canvas, int state)
{
    RECT rc = {0, 0, canvas.width(), canvas.height()};
    themeLibrary.DrawThemeBackground(buttonTheme, canvas.dc(), BP_PUSHBUTTON, state, &rc, nullptr);
    // GDI may batch its calls, so the drawing has to be finished before the pixels are read from
    // memory.
    GdiFlush();
}

TEST_F(ThemedPaint, SubclassingLoadsTheLibraryAndOpensAButtonTheme)
{
    ButtonWindows windows(120, 40, "Go");
    // Creating the window loads nothing by itself, and nothing is left over from an earlier test.
    ASSERT_FALSE(IsThemeLibraryLoaded());
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    EXPECT_TRUE(IsThemeLibraryLoaded());
    EXPECT_EQ(themeLibrary.module, GetModuleHandleA("uxtheme.dll"));
    EXPECT_TRUE(themeLibrary.OpenThemeData && themeLibrary.DrawThemeBackground && themeLibrary.CloseThemeData && themeLibrary.DrawThemeText && themeLibrary.GetThemeTextExtent);
    EXPECT_NE(buttonTheme, nullptr) << "Wine's active visual style should give a Button theme";
}

TEST_F(ThemedPaint, WithoutThemingEnabledNothingIsLoaded)
{
    // Takes back what SetUp enabled, before subclassing looks at the flag.
    themingEnabled = FALSE;
    ButtonWindows windows(120, 40, "Go");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    EXPECT_FALSE(IsThemeLibraryLoaded());
    EXPECT_EQ(buttonTheme, nullptr);
}

TEST_F(ThemedPaint, EachStateDrawsItsThemeFace)
{
    struct Case
    {
        const char* name;
        BOOL hot, pressed;
        UINT itemState;
        int state;
    };
    // The rows fix the order of precedence: pressed counts only together with hot, hot wins over
    // disabled, and disabled wins over focused. So ODS_FOCUS | ODS_DISABLED gives PBS_DISABLED,
    // but ODS_DISABLED with hot set gives PBS_HOT.
    const Case cases[] = {
        {"normal", FALSE, FALSE, 0, PBS_NORMAL},
        {"hot", TRUE, FALSE, 0, PBS_HOT},
        {"pressed and hot", TRUE, TRUE, 0, PBS_PRESSED},
        {"pressed, not hot", FALSE, TRUE, 0, PBS_NORMAL},
        {"disabled", FALSE, FALSE, ODS_DISABLED, PBS_DISABLED},
        {"hot and disabled", TRUE, FALSE, ODS_DISABLED, PBS_HOT},
        {"focused", FALSE, FALSE, ODS_FOCUS, PBS_DEFAULTED},
        {"focused and disabled", FALSE, FALSE, ODS_FOCUS | ODS_DISABLED, PBS_DISABLED},
    };
    // The empty caption leaves the bare face, which can then be compared with the reference pixel
    // for pixel.
    ButtonWindows windows(120, 40, "");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_NE(buttonTheme, nullptr);
    for (const Case& c : cases) {
        RecordOf(windows.button()).hot = c.hot;
        RecordOf(windows.button()).pressed = c.pressed;
        Canvas painted(120, 40, backdrop);
        SetTextColor(painted.dc(), RGB(1, 2, 3));
        DRAWITEMSTRUCT dis = windows.Paint(painted, c.itemState);
        Canvas reference(120, 40, backdrop);
        DrawReferenceFace(reference, c.state);
        EXPECT_TRUE(painted.SameAs(reference)) << c.name << " is not the face of theme state " << c.state;
        EXPECT_EQ(dis.rcItem.left, 0) << c.name << ": the themed style never moves rcItem";
        EXPECT_EQ(GetTextColor(painted.dc()), RGB(1, 2, 3)) << c.name << ": the themed style sets no text colour";
    }
}

TEST_F(ThemedPaint, TheLooksDifferFromEachOtherAndFromClassic)
{
    ButtonWindows windows(120, 40, "Go");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_NE(buttonTheme, nullptr);
    Canvas normal(120, 40, backdrop);
    windows.Paint(normal, 0);
    Canvas focused(120, 40, backdrop);
    windows.Paint(focused, ODS_FOCUS);
    Canvas disabled(120, 40, backdrop);
    windows.Paint(disabled, ODS_DISABLED);
    RecordOf(windows.button()).hot = TRUE;
    Canvas hot(120, 40, backdrop);
    windows.Paint(hot, 0);
    // hot is still set from the step before; pressed alone would paint the normal face.
    RecordOf(windows.button()).pressed = TRUE;
    Canvas pressed(120, 40, backdrop);
    windows.Paint(pressed, 0);

    EXPECT_FALSE(focused.SameAs(normal)) << "PBS_DEFAULTED must differ from the normal look";
    EXPECT_FALSE(hot.SameAs(normal));
    EXPECT_FALSE(pressed.SameAs(hot));
    EXPECT_FALSE(disabled.SameAs(normal));

    // Both flags are cleared so that the comparison with normal shows a difference of style, not
    // of state.
    RecordOf(windows.button()).hot = FALSE;
    RecordOf(windows.button()).pressed = FALSE;
    HTHEME theme = buttonTheme;
    // Without a theme handle the button paints the classic look. The handle is put back right
    // after the paint, so that the real one is there when the last button goes.
    buttonTheme = nullptr;
    Canvas classic(120, 40, backdrop);
    windows.Paint(classic, 0);
    buttonTheme = theme;
    EXPECT_FALSE(classic.SameAs(normal)) << "the themed look is the classic one";
}

TEST_F(ThemedPaint, CaptionAndImageFollowTheThemeMeasure)
{
    const char caption[] = "Go on";
    ButtonWindows windows(140, 40, caption);
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_NE(buttonTheme, nullptr);
    ASSERT_TRUE(SetImageButtonBitmaps(windows.button(), MakeSolidBitmap(16, 12, normalColor), nullptr, nullptr));
    Canvas canvas(140, 40, backdrop);
    windows.Paint(canvas, 0);

    // One pixel wide at first, so that a measure which leaves the rectangle alone fails the check
    // of T below.
    RECT extent = {0, 0, 1, 40};
    themeLibrary.GetThemeTextExtent(buttonTheme, canvas.dc(), BP_PUSHBUTTON, PBS_NORMAL, L"Go on", 5, DT_CALCRECT,
                                    nullptr, &extent);
    int T = extent.right;
    ASSERT_GT(T, 5) << "the theme measured no caption";
    // The caption is centred, then moved right by half the image's width, and the image ends three
    // pixels before it. With T = 30 the text starts at 70 - 15 + 8 = 63 and the image at 63 - 16 -
    // 3 = 44.
    int textLeft = 140 / 2 - T / 2 + 16 / 2;
    RECT image = canvas.BoundsOf(normalColor);
    EXPECT_EQ(image.left, textLeft - 16 - 3);
    EXPECT_EQ(image.top, 40 / 2 - 12 / 2);
    // All 192 pixels must be there, so nothing is clipped or drawn over the image.
    EXPECT_EQ(canvas.Count(normalColor), 16 * 12);

    Canvas face(140, 40, backdrop);
    DrawReferenceFace(face, PBS_NORMAL);
    // Looks at the caption's columns alone; the image lies to their left, so a difference from the
    // bare face there comes from the text.
    int differ = 0;
    for (int x = textLeft; x < textLeft + T; ++x)
        for (int y = 0; y < 40; ++y)
            differ += canvas.At(x, y) != face.At(x, y);
    EXPECT_GT(differ, 10) << "no caption drawn from rcText.left";
}

TEST_F(ThemedPaint, ClassicFallbackWhenNoThemeOpens)
{
    typedef HRESULT(WINAPI * SetWindowThemeProc)(HWND, LPCWSTR, LPCWSTR);
    HMODULE uxtheme = LoadLibraryA("uxtheme.dll");
    ASSERT_NE(uxtheme, nullptr);
    auto setWindowTheme =
        reinterpret_cast<SetWindowThemeProc>(reinterpret_cast<void*>(GetProcAddress(uxtheme, "SetWindowTheme")));
    ASSERT_NE(setWindowTheme, nullptr);

    ButtonWindows windows(120, 40, "");
    // No class list matches " ", so the window opens no theme.
    setWindowTheme(windows.button(), L" ", L" ");
    // The blank theme names must be set before this call, since subclassing is what opens the
    // theme.
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    EXPECT_TRUE(IsThemeLibraryLoaded());
    ASSERT_EQ(buttonTheme, nullptr) << "a theme opened all the same";

    Canvas canvas(120, 40, backdrop);
    windows.Paint(canvas, 0);
    // With no caption the centre shows the plain face; the next two points lie on the left and
    // right frame lines, at half height to stay clear of the corners.
    EXPECT_EQ(canvas.At(60, 20), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(canvas.At(0, 20), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(canvas.At(119, 20), GetSysColor(COLOR_3DDKSHADOW));
    FreeLibrary(uxtheme);
}

TEST_F(ThemedPaint, ThemeChangeReopensTheTheme)
{
    ButtonWindows windows(120, 40, "");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_NE(buttonTheme, nullptr);
    buttonTheme = nullptr; // as if it had been closed: the change must open a new one
    SendMessageA(windows.parent(), WM_THEMECHANGED, 0, 0);
    EXPECT_NE(buttonTheme, nullptr);
    HTHEME reopened = buttonTheme;
    SendMessageA(windows.parent(), WM_THEMECHANGED, 0, 0);
    // The handle is not compared with the earlier one, because a reopened theme may get the same
    // value again.
    EXPECT_NE(buttonTheme, nullptr);
    Canvas canvas(120, 40, backdrop);
    windows.Paint(canvas, 0);
    Canvas reference(120, 40, backdrop);
    DrawReferenceFace(reference, PBS_NORMAL);
    EXPECT_TRUE(canvas.SameAs(reference)) << "the reopened theme " << reopened << " does not draw";
}

TEST_F(ThemedPaint, TheLastDestroyedButtonUnloadsTheLibrary)
{
    ButtonWindows windows(120, 40, "one");
    HWND second = windows.AddButton(10, 60, 80, 30, "two", WS_CHILD | BS_OWNERDRAW);
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_TRUE(SubclassImageButton(second));
    ASSERT_TRUE(IsThemeLibraryLoaded());

    DestroyWindow(second);
    EXPECT_TRUE(IsThemeLibraryLoaded()) << "unloaded while a button lives";
    EXPECT_NE(buttonTheme, nullptr);
    DestroyWindow(windows.button());
    EXPECT_FALSE(IsThemeLibraryLoaded());
    EXPECT_EQ(buttonTheme, nullptr);
    // The function pointers must be cleared too, or they would point into a module that is no
    // longer loaded.
    EXPECT_EQ(themeLibrary.DrawThemeBackground, nullptr);
}

TEST_F(ThemedPaint, DisablingAThemedButtonRepaintsTheParentAroundIt)
{
    ButtonWindows windows(120, 40, "Go", 0, true);
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ASSERT_NE(buttonTheme, nullptr);
    UpdateWindow(windows.parent());
    // Empties the update region, so that what is found below comes from EnableWindow alone.
    ValidateRect(windows.parent(), nullptr);
    EnableWindow(windows.button(), FALSE);
    RECT update = {};
    GetUpdateRect(windows.parent(), &update, FALSE);
    // The button's own rectangle in the parent: 120 x 40 placed at (10, 10) ends at 130 and 50.
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 10);
    EXPECT_EQ(update.right, 130);
    EXPECT_EQ(update.bottom, 50);

    // Disabling a window that is already disabled sends no WM_ENABLE, so it is enabled again
    // first; ValidateRect then discards what that invalidated.
    EnableWindow(windows.button(), TRUE);
    HTHEME theme = buttonTheme;
    buttonTheme = nullptr;
    ValidateRect(windows.parent(), nullptr);
    EnableWindow(windows.button(), FALSE);
    buttonTheme = theme;
    EXPECT_FALSE(GetUpdateRect(windows.parent(), &update, FALSE)) << "classic buttons leave the parent alone";
}

} // namespace
