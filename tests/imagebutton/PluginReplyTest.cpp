// The image button as the plug-in uses it: the real DravlinPlugin.dll, its pane and its "Reply".
#include <gtest/gtest.h>

#include <string>

#include "ImageButtonTestSupport.h"
#include "PluginLibrary.h"
#include "pluginlibrary/PaneCommands.h"

using namespace ibtest;

namespace {

class PluginReply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(apartment.Result()));
        dll = library.Module();
        ASSERT_NE(dll, nullptr) << "cannot load " << DRAVLIN_PLUGIN_DLL;
        plugin.Reset(library.CreatePlugin());
        ASSERT_NE(plugin.Get(), nullptr) << "the class object made no plug-in";

        host.Reset(CreateWindowExA(0, "STATIC", "player", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr));
        ASSERT_NE(host.Get(), nullptr);
        ASSERT_EQ(plugin->Create(host.Get(), &pane), S_OK);
        reply = GetDlgItem(pane, kReplyId);
        ASSERT_NE(reply, nullptr);
    }

    void TearDown() override
    {
        if (plugin) {
            plugin->Destroy();
            plugin.Reset();
        }
        host.Reset();
    }

    DRAWITEMSTRUCT PaintReply(const Canvas& canvas) { return PaintItem(pane, reply, canvas, 0, RECT{0, 0, 150, 108}); }

    // The 150 x 108 face fills the button; with the caption limit the image stands one pixel right.
    ::testing::AssertionResult ShowsBitmap(const Canvas& canvas, int id)
    {
        CGdiObject<HBITMAP> bitmap(static_cast<HBITMAP>(LoadImageA(dll, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0)));
        if (!bitmap)
            return ::testing::AssertionFailure() << "bitmap " << id << " is not in the DLL";
        CMemoryDc memory(CreateCompatibleDC(nullptr));
        HDC dc = memory.Get();
        CSelection selection(dc, bitmap.Get());
        int wrong = 0;
        std::string first;
        for (int y = 0; y < 108; ++y) {
            for (int x = 0; x + 1 < 150; ++x) {
                COLORREF expected = GetPixel(dc, x, y);
                if (canvas.At(x + 1, y) == expected)
                    continue;
                if (!wrong++)
                    first = "at (" + std::to_string(x + 1) + ", " + std::to_string(y) + ") expected " + Describe(expected) + ", saw " + Describe(canvas.At(x + 1, y));
            }
        }
        if (wrong)
            return ::testing::AssertionFailure() << wrong << " pixels differ from bitmap " << id << ", first " << first;
        return ::testing::AssertionSuccess();
    }

    CComApartment apartment{COINIT_APARTMENTTHREADED};
    PluginLibrary library;
    HMODULE dll = nullptr;
    CComRef<IWMPPluginUI> plugin;
    COwnedWindow host;
    HWND pane = nullptr;
    HWND reply = nullptr;
};

TEST_F(PluginReply, ShowsBitmap112AndBitmap111WhileHot)
{
    EXPECT_EQ(GetWindowLongA(reply, GWL_STYLE) & 0xF, BS_OWNERDRAW);
    Canvas idle(150, 108, RGB(255, 0, 255));
    PaintReply(idle);
    EXPECT_TRUE(ShowsBitmap(idle, 112));

    ShowWindow(reply, SW_SHOW);
    RECT rc;
    GetWindowRect(pane, &rc);
    MoveMouseTo(POINT{rc.left + 50, rc.top + 50});
    ASSERT_TRUE(PumpUntil(2000, [&] { return GetCapture() == reply; })) << "the mouse over Reply did not capture it";

    Canvas hot(150, 108, RGB(255, 0, 255));
    PaintReply(hot);
    EXPECT_TRUE(ShowsBitmap(hot, 111));

    MoveMouseTo(POINT{rc.right + 300, rc.bottom + 300});
    ASSERT_TRUE(PumpUntil(2000, [&] { return GetCapture() == nullptr; })) << "leaving Reply kept the capture";
    Canvas left(150, 108, RGB(255, 0, 255));
    PaintReply(left);
    EXPECT_TRUE(ShowsBitmap(left, 112)) << "after the mouse left";
}

} // namespace
