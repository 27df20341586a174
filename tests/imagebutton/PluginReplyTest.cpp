// The image button as the plug-in uses it: the real DravlinPlugin.dll, its pane and its "Reply".
#include <gtest/gtest.h>

#include <string>

#include "HostedPane.h"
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
        // A fatal failure in SetUp keeps the test body from running, so the tests can use pane and
        // reply unchecked.
        ASSERT_TRUE(SUCCEEDED(apartment.Result()));
        dll = library.Module();
        ASSERT_NE(dll, nullptr) << "cannot load " << DRAVLIN_PLUGIN_DLL;
        const std::string szError = hosted.Create(library, 300, 200);
        ASSERT_EQ(szError, "");
        pane = hosted.Pane();
        reply = GetDlgItem(pane, kReplyId);
        ASSERT_NE(reply, nullptr);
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
        // Declared last and so destroyed first: GDI does not delete a bitmap that is still
        // selected into a DC.
        CSelection selection(dc, bitmap.Get());
        const std::string szDiffering = PixelsDifferingFrom(canvas, dc, 1, 108, "bitmap " + std::to_string(id));
        if (!szDiffering.empty())
            return ::testing::AssertionFailure() << szDiffering;
        return ::testing::AssertionSuccess();
    }

    // The order of the members matters: COM is initialised first and ends last, and the hosted
    // pane is destroyed before the library that holds its code.
    CComApartment apartment{COINIT_APARTMENTTHREADED};
    PluginLibrary library;
    HMODULE dll = nullptr;
    CHostedPane hosted;
    HWND pane = nullptr;
    HWND reply = nullptr;
};

TEST_F(PluginReply, ShowsBitmap112AndBitmap111WhileHot)
{
    // The low four bits of a button's style hold its type; the mask drops the other style bits
    // before the comparison.
    EXPECT_EQ(GetWindowLongA(reply, GWL_STYLE) & 0xF, BS_OWNERDRAW);
    Canvas idle(150, 108, RGB(255, 0, 255));
    PaintReply(idle);
    EXPECT_TRUE(ShowsBitmap(idle, 112));

    ShowWindow(reply, SW_SHOW);
    RECT rc;
    GetWindowRect(pane, &rc);
    MoveMouseTo(POINT{rc.left + 50, rc.top + 50});
    // The capture is the visible sign that the button has become hot. It is taken while messages
    // are handled, hence the pumping with a limit of two seconds.
    ASSERT_TRUE(PumpUntil(2000, [&] { return GetCapture() == reply; })) << "the mouse over Reply did not capture it";

    Canvas hot(150, 108, RGB(255, 0, 255));
    PaintReply(hot);
    EXPECT_TRUE(ShowsBitmap(hot, 111));

    // A point outside the pane. The capture still brings this mouse move to the button, which lets
    // it notice that the mouse has left and release the capture.
    MoveMouseTo(POINT{rc.right + 300, rc.bottom + 300});
    ASSERT_TRUE(PumpUntil(2000, [&] { return GetCapture() == nullptr; })) << "leaving Reply kept the capture";
    Canvas left(150, 108, RGB(255, 0, 255));
    PaintReply(left);
    EXPECT_TRUE(ShowsBitmap(left, 112)) << "after the mouse left";
}

} // namespace
