// The classic look under other colour schemes, set with SetSysColors for the whole desktop (so the
// test runs in a slot of its own) and with visual styles off for the test's windows, as with a
// High Contrast scheme on Windows. In every state the caption's pixels must stand out from the
// face: the caption in COLOR_BTNTEXT, disabled in COLOR_GRAYTEXT or, where that is the face's own
// colour, embossed in COLOR_3DHILIGHT and COLOR_3DSHADOW.
#include <windows.h>
#include <uxtheme.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"

using namespace ibtest;

namespace {

// No scheme below contains this magenta, so a pixel the button leaves unpainted cannot pass for
// its face or its caption.
const COLORREF backdrop = RGB(255, 0, 255);

struct Scheme
{
    const char* name;
    COLORREF face, text, gray, light, highlight, shadow, darkShadow;
};

// The second scheme gives gray text the face's own black and so reaches the embossed caption; in
// the other three the two colours differ.
const Scheme kSchemes[] = {
    {"HighContrastBlack", RGB(0, 0, 0), RGB(255, 255, 255), RGB(63, 242, 63), RGB(255, 255, 255), RGB(255, 255, 255),
     RGB(128, 128, 128), RGB(255, 255, 255)},
    {"HighContrastBlackGrayTextAsFace", RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255),
     RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 255, 255)},
    {"HighContrastNavy", RGB(0, 0, 128), RGB(255, 255, 0), RGB(192, 192, 192), RGB(255, 255, 255), RGB(255, 255, 255),
     RGB(0, 128, 128), RGB(255, 255, 0)},
    {"HighContrastWhite", RGB(255, 255, 255), RGB(0, 0, 0), RGB(96, 0, 96), RGB(0, 0, 0), RGB(0, 0, 0),
     RGB(128, 128, 128), RGB(0, 0, 0)},
};

// SetSysColors pairs indexes and colours by position, so the colors array in SysColorScope must
// keep this order; two entries swapped could give the caption the face's colour.
const int kIndexes[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_GRAYTEXT, COLOR_3DLIGHT,
                        COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW};

// The scheme for the whole desktop while the scope lives; the old colours come back at its end.
class SysColorScope
{
public:
    explicit SysColorScope(const Scheme& s)
    {
        // The old colours are read before the new ones are set, otherwise the destructor would
        // restore the scheme itself.
        for (int index : kIndexes)
            m_old.push_back(GetSysColor(index));
        const COLORREF colors[] = {s.face, s.text, s.gray, s.light, s.highlight, s.shadow, s.darkShadow};
        // A constructor cannot use ASSERT, so the result is kept for the test to check through
        // Set().
        m_set = SetSysColors(ARRAYSIZE(kIndexes), kIndexes, colors) != FALSE;
    }
    ~SysColorScope() { SetSysColors(ARRAYSIZE(kIndexes), kIndexes, m_old.data()); }
    SysColorScope(const SysColorScope&) = delete;
    SysColorScope& operator=(const SysColorScope&) = delete;
    bool Set() const { return m_set; }

private:
    std::vector<COLORREF> m_old;
    bool m_set = false;
};

struct State
{
    const char* name;
    UINT itemState;
    BOOL hot, pressed;
    // Kept apart from itemState because hot wins over ODS_DISABLED: the last row of kStates is
    // disabled yet expects the plain caption in COLOR_BTNTEXT.
    bool disabledLook;
};

const State kStates[] = {
    {"normal", 0, FALSE, FALSE, false},
    {"focused", ODS_FOCUS, FALSE, FALSE, false},
    {"hot", 0, TRUE, FALSE, false},
    {"pressed", 0, TRUE, TRUE, false},
    {"disabled", ODS_DISABLED, FALSE, FALSE, true},
    {"disabled and hot", ODS_DISABLED, TRUE, FALSE, false},
};

// Leaves out a margin of three pixels, since the frame's lines may share the caption's colour: in
// HighContrastBlack the light edge and the text are both white. On 120 x 40 that leaves x 3 to 116
// and y 3 to 36.
int CountInside(const Canvas& canvas, COLORREF color)
{
    int n = 0;
    for (int y = 3; y < canvas.height() - 3; ++y)
        for (int x = 3; x < canvas.width() - 3; ++x)
            n += canvas.At(x, y) == color;
    return n;
}

// GoogleTest finds this by argument-dependent lookup and shows the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const Scheme& s, std::ostream* os) { *os << s.name; }

class PaintContrastTest : public ::testing::TestWithParam<Scheme>
{
};

TEST_P(PaintContrastTest, CaptionStandsOutFromTheFaceInEveryState)
{
    const Scheme& s = GetParam();
    // Declared before the windows, so they are gone before the old colours return, also when an
    // ASSERT leaves the test early.
    SysColorScope scope(s);
    ASSERT_TRUE(scope.Set()) << "SetSysColors failed, error " << GetLastError();
    ASSERT_EQ(Describe(s.face), Describe(GetSysColor(COLOR_BTNFACE))) << "the scheme did not take";
    ASSERT_EQ(Describe(s.text), Describe(GetSysColor(COLOR_BTNTEXT))) << "the scheme did not take";

    ButtonWindows windows(120, 40, "MMMM");
    ASSERT_EQ(S_OK, SetWindowTheme(windows.parent(), L" ", L" "));
    ASSERT_EQ(S_OK, SetWindowTheme(windows.button(), L" ", L" "));
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    ImageButton& record = imageButtons[FindImageButton(windows.button())];

    for (const State& state : kStates) {
        SCOPED_TRACE(state.name);
        record.hot = state.hot;
        record.pressed = state.pressed;
        Canvas canvas(120, 40, backdrop);
        windows.Paint(canvas, state.itemState);
        EXPECT_EQ(Describe(s.face), Describe(canvas.At(4, 4))) << "the face";

        std::vector<COLORREF> caption;
        if (!state.disabledLook)
            caption = {s.text};
        else if (s.gray != s.face)
            caption = {s.gray};
        else
            caption = {s.highlight, s.shadow};
        for (COLORREF color : caption) {
            // If the two were equal, the face's own pixels would satisfy the count below.
            ASSERT_NE(color, s.face) << "the scheme's caption colour is its face's";
            EXPECT_GT(CountInside(canvas, color), 10)
                << "no caption pixel in " << Describe(color) << " on the face " << Describe(s.face);
        }
        // Any colour but the face's counts here, so a failure above with a pass here means a
        // caption in the wrong colour, not an invisible one.
        int standing = 0;
        for (int y = 3; y < canvas.height() - 3; ++y)
            for (int x = 3; x < canvas.width() - 3; ++x)
                standing += canvas.At(x, y) != s.face;
        EXPECT_GT(standing, 10) << "every pixel inside the frame is the face's";
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, PaintContrastTest, ::testing::ValuesIn(kSchemes),
                         [](const ::testing::TestParamInfo<Scheme>& info) { return std::string(info.param.name); });

} // namespace
