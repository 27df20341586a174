// The pane in the player stand-in with its own core: Reply across counted and skipped item changes,
// the real click that starts the companion, the hot look, and the Print command.
#include "Capture.h"
#include "MouseInput.h"
#include "PaneFixture.h"
#include "win32/Gdi.h"

#include <cstdlib>
#include <cstdio>
#include <ostream>

namespace {

struct ItemRun
{
    const char* name;
    const char* items;    // M marked, U unmarked, made current one after the other
    const char* expected; // V Reply visible, H hidden, after each change
};

void PrintTo(const ItemRun& run, std::ostream* os) { *os << run.items << " -> " << run.expected; }

class ReplyAcrossItemChanges : public PaneFixture, public ::testing::WithParamInterface<ItemRun>
{};

TEST_P(ReplyAcrossItemChanges, OnlyThe1st5th9thChangeJudgesTheNewItem)
{
    const ItemRun& run = GetParam();
    Player player;
    ASSERT_EQ(S_OK, player.Start(Options()));
    HWND reply = player.ReplyButton();
    HWND print = GetDlgItem(player.FirstPane(), kPrintId);
    ASSERT_NE(nullptr, reply) << "no Reply button (id 2001) in the pane";
    ASSERT_NE(nullptr, print) << "no Print button (id 2000) in the pane";
    EXPECT_FALSE(ReplyVisible(reply)) << "Reply before any item is current";

    std::string seen;
    for (size_t i = 0; run.items[i]; ++i) {
        std::wstring name = L"item " + std::to_wstring(i) + L".wmv";
        std::wstring file = run.items[i] == 'M' ? Marked(name.c_str()) : Plain(name.c_str());
        ASSERT_EQ(S_OK, player.Open(file));
        PumpFor(20);
        seen += ReplyVisible(reply) ? 'V' : 'H';
        EXPECT_FALSE(ReplyVisible(print)) << "Print shown after change " << i + 1;
    }
    EXPECT_EQ(std::string(run.expected), seen) << "items " << run.items << " (V visible, H hidden after each change)";
}

INSTANTIATE_TEST_SUITE_P(
    Pane, ReplyAcrossItemChanges,
    ::testing::Values(ItemRun{"Marked", "M", "V"}, ItemRun{"Unmarked", "U", "H"},
                      ItemRun{"SkippedChangesKeepReply", "MUUUU", "VVVVH"},
                      ItemRun{"SkippedChangesKeepItHidden", "UMMMM", "HHHHV"},
                      ItemRun{"NinthChangeJudgesAgain", "MMMMUMMMM", "VVVVHHHHV"},
                      ItemRun{"AlternatingItems", "MUMUMUMUMU", "VVVVVVVVVV"},
                      ItemRun{"AlternatingFromUnmarked", "UMUMUMUMU", "HHHHHHHHH"}),
    [](const ::testing::TestParamInfo<ItemRun>& info) { return std::string(info.param.name); });

class Pane : public PaneFixture
{
protected:
    // Starts the player on a marked item, so Reply shows, and rests the mouse on the pane away from
    // the buttons; gives back the Reply button and the point where the mouse rests.
    void StartMarkedWithTheMouseAside(Player& player, HWND& reply, POINT& aside)
    {
        ASSERT_EQ(S_OK, player.Start(Options({Marked(L"marked.wmv")})));
        reply = player.ReplyButton();
        ASSERT_TRUE(ReplyVisible(reply));
        RECT rc;
        GetWindowRect(player.Window(), &rc);
        aside = POINT{rc.left + 20, rc.top + 60};
        ASSERT_TRUE(MoveMouseTo(aside));
    }
};

TEST_F(Pane, ARealClickOnReplyStartsTheCompanionWithTheQuotedPath)
{
    std::wstring file = Marked(L"talk with blanks.wmv");
    Player player;
    ASSERT_EQ(S_OK, player.Start(Options({file})));
    HWND reply = player.ReplyButton();
    ASSERT_TRUE(ReplyVisible(reply)) << "Reply hidden for a marked file";

    ASSERT_TRUE(ClickWindow(reply)) << "the button has no visible area to click";
    std::vector<StandinStart> starts = m_companion.WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "the click started no companion";
    const StandinStart& start = starts[0];
    std::wstring program = m_companion.AppPath() + L"\\Vistrel.exe";
    EXPECT_EQ(0, _wcsicmp(program.c_str(), start.program.c_str()))
        << "expected " << Utf8(program) << ", started " << Utf8(start.program);
    EXPECT_EQ(Utf8(L"\"" + file + L"\""), Utf8(start.Arguments()));
    ASSERT_EQ(2u, start.argv.size()) << "the path with blanks was split: " << Utf8(start.cmdline);
    EXPECT_EQ(Utf8(file), Utf8(start.argv[1]));
    EXPECT_EQ(SW_SHOWNORMAL, start.show);
}

TEST_F(Pane, ARealMouseClickWhereAHiddenReplyLiesStartsNothing)
{
    Player player;
    ASSERT_EQ(S_OK, player.Start(Options({Plain(L"plain.wmv")})));
    HWND reply = player.ReplyButton();
    ASSERT_FALSE(ReplyVisible(reply));
    RECT rc;
    GetWindowRect(reply, &rc);
    ASSERT_TRUE(MoveMouseTo(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(2u, SendInput(2, clicks, sizeof(INPUT)));
    PumpFor(1500);
    EXPECT_TRUE(m_companion.Starts().empty()) << "a companion was started without a visible Reply";
}

// Mean difference per channel between what the screen shows of the button and a bitmap.
double Difference(const Pixels& screen, const Pixels& bitmap)
{
    int w = screen.width < bitmap.width ? screen.width : bitmap.width;
    int h = screen.height < bitmap.height ? screen.height : bitmap.height;
    double total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = screen.At(x, y), b = bitmap.At(x, y);
            for (int shift = 0; shift <= 16; shift += 8)
                total += abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        }
    return total / (3.0 * w * h);
}

struct Faces
{
    Pixels normal, hot;
};

bool LoadFaces(Faces& faces)
{
    HMODULE module = GetModuleHandleW(kPluginDllName);
    CGdiObject<HBITMAP> normal(static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(112), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    CGdiObject<HBITMAP> hot(static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(111), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    return normal.Get() && hot.Get() && ReadBitmapPixels(normal.Get(), faces.normal) && ReadBitmapPixels(hot.Get(), faces.hot);
}

// The pane paints itself black; once its corner is black on screen, the X server shows the pane.
DWORD WaitForPaneOnScreen(HWND pane)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        RECT rc;
        GetWindowRect(pane, &rc);
        RECT corner{rc.left, rc.top, rc.left + 4, rc.top + 4};
        Pixels pixels;
        if (CaptureScreenRect(corner, pixels) && pixels.At(2, 2) == 0) return GetTickCount() - start;
        PumpFor(50);
    }
    RECT rc;
    GetWindowRect(pane, &rc);
    RECT screen{0, 0, 400, 300};
    Pixels pixels;
    if (CaptureScreenRect(screen, pixels)) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        WritePng(std::wstring(temp) + L"screen-without-pane.png", pixels);
    }
    HWND top = WindowFromPoint(POINT{rc.left + 2, rc.top + 2});
    wchar_t cls[64] = L"";
    GetClassNameW(top, cls, 64);
    printf("pane at (%ld,%ld); window there: %p class %s, the pane's root %p, visible %d\n", rc.left, rc.top,
           static_cast<void*>(top), Utf8(cls).c_str(), static_cast<void*>(GetAncestor(pane, GA_ROOT)), IsWindowVisible(pane));
    return INFINITE;
}

struct Look
{
    double toNormal, toHot;
};

Look LookOf(HWND reply, const wchar_t* keepAs)
{
    RedrawWindow(reply, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(100);
    RECT rc;
    GetWindowRect(reply, &rc);
    Pixels screen;
    Faces faces;
    if (!CaptureScreenRect(rc, screen) || !LoadFaces(faces)) return {-1, -1};
    Look look{Difference(screen, faces.normal), Difference(screen, faces.hot)};
    // Kept for a look at what the screen showed when the check fails.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    WritePng(std::wstring(temp) + keepAs, screen);
    return look;
}

TEST_F(Pane, TheMouseOverReplyShowsBitmap111AndLeavingIt112)
{
    Player player;
    HWND reply = nullptr;
    POINT aside = {};
    ASSERT_NO_FATAL_FAILURE(StartMarkedWithTheMouseAside(player, reply, aside));
    DWORD waited = WaitForPaneOnScreen(player.FirstPane());
    ASSERT_NE(INFINITE, waited) << "the black pane did not appear on screen";
    printf("the pane was on screen after %lu ms\n", waited);
    PumpFor(100);

    Look before = LookOf(reply, L"reply-before.png");
    ASSERT_TRUE(HoverOver(reply));
    PumpFor(400);
    Look over = LookOf(reply, L"reply-over.png");
    ASSERT_TRUE(MoveMouseTo(aside));
    PumpFor(400);
    Look after = LookOf(reply, L"reply-after.png");
    printf("mean channel difference to bitmap 112 / 111: before %.1f / %.1f, over %.1f / %.1f, after %.1f / %.1f\n",
           before.toNormal, before.toHot, over.toNormal, over.toHot, after.toNormal, after.toHot);

    ASSERT_GE(before.toNormal, 0) << "the button or the bitmaps could not be read";
    EXPECT_LT(before.toNormal, 12.0) << "the resting button does not look like bitmap 112";
    EXPECT_LT(before.toNormal, before.toHot);
    EXPECT_LT(over.toHot, 12.0) << "with the mouse over it the button does not look like bitmap 111";
    EXPECT_LT(over.toHot, over.toNormal);
    EXPECT_LT(after.toNormal, after.toHot) << "the hot look stayed after the mouse left";
}

// The player repaints its whole window, children and frames included, e.g. after it was covered.
TEST_F(Pane, TheReplyFaceSurvivesAFullRepaintOfThePlayerWindow)
{
    Player player;
    HWND reply = nullptr;
    POINT aside = {};
    ASSERT_NO_FATAL_FAILURE(StartMarkedWithTheMouseAside(player, reply, aside));
    ASSERT_NE(INFINITE, WaitForPaneOnScreen(player.FirstPane()));
    for (int repaint = 1; repaint <= 3; ++repaint) {
        RedrawWindow(player.Window(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        Look look = LookOf(reply, L"reply-repainted.png");
        printf("after full repaint %d: mean channel difference to bitmap 112 / 111: %.1f / %.1f\n", repaint,
               look.toNormal, look.toHot);
        EXPECT_LT(look.toNormal, 12.0) << "after full repaint " << repaint << " the button does not show bitmap 112";
    }
}

// The player frees unused libraries between plug-in lives; the next pane must draw as the first did.
TEST_F(Pane, APaneDrawsAgainAfterThePluginDllWasFreedAndLoadedAgain)
{
    const bool freeBetween[] = {false, true};
    for (bool free : freeBetween) {
        for (int life = 0; life < 2; ++life) {
            if (free) {
                ASSERT_TRUE(FreePluginDll()) << "the DLL stayed loaded between two players";
            }
            Player player;
            ASSERT_EQ(S_OK, player.Start(Options({Marked(L"marked.wmv")})));
            EXPECT_NE(INFINITE, WaitForPaneOnScreen(player.FirstPane()))
                << "life " << life + 1 << (free ? ", DLL freed before it" : ", DLL kept loaded")
                << ": the pane did not paint itself black";
        }
    }
}

struct PrintCase
{
    double seconds;
    const char* fraction;
};

TEST_F(Pane, PrintCommandStartsTheFramePrinterHiddenWithTheFraction)
{
    std::wstring file = Marked(L"print me.wmv");
    Player player;
    ASSERT_EQ(S_OK, player.Start(Options({file})));
    const PrintCase cases[] = {{30, " 0.250000 "}, {0, " 0.000000 "}, {120, " 1.000000 "}, {45, " 0.375000 "}};
    size_t n = 0;
    for (const auto& c : cases) {
        player.Print(c.seconds);
        std::vector<StandinStart> starts = m_companion.WaitForStarts(++n);
        ASSERT_EQ(n, starts.size()) << "no frame printer started for " << c.seconds << " s";
        const StandinStart& start = starts.back();
        EXPECT_NE(std::wstring::npos, start.program.find(L"\\Pictavo.exe")) << Utf8(start.program);
        EXPECT_EQ("\"" + Utf8(file) + "\"" + c.fraction, Utf8(start.Arguments())) << "at " << c.seconds << " s of 120";
        EXPECT_EQ(SW_HIDE, start.show);
    }
}

} // namespace
