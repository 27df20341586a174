#include <gtest/gtest.h>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"

using namespace ibtest;

namespace {

struct Flags
{
    BOOL hot;
    BOOL pressed;
};

Flags FlagsOf(HWND button)
{
    int i = FindImageButton(button);
    if (i == -1)
        return Flags{-1, -1};
    return Flags{imageButtons[i].hot, imageButtons[i].pressed};
}

void SendMouse(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// Moves the real cursor and lets the messages that result arrive.
void MoveTo(int x, int y)
{
    SetCursorPos(x, y);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = (x * 65536 + GetSystemMetrics(SM_CXSCREEN) - 1) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (y * 65536 + GetSystemMetrics(SM_CYSCREEN) - 1) / GetSystemMetrics(SM_CYSCREEN);
    SendInput(1, &input, sizeof(input));
}

class MouseTracking : public ::testing::Test
{
protected:
    MouseTracking() : windows(150, 108, "Reply", 0, true)
    {
        SetForegroundWindow(windows.parent());
        SubclassImageButton(windows.button());
        GetWindowRect(windows.button(), &screenRect);
        inside = POINT{(screenRect.left + screenRect.right) / 2, (screenRect.top + screenRect.bottom) / 2};
        outside = POINT{screenRect.right + 200, screenRect.bottom + 200};
        ParentCommands().clear();
    }
    ~MouseTracking() override
    {
        if (GetAsyncKeyState(VK_LBUTTON) < 0)
            SendMouse(MOUSEEVENTF_LEFTUP);
    }

    bool WaitFor(BOOL hot, BOOL pressed, HWND capture)
    {
        HWND b = windows.button();
        return PumpUntil(2000, [&] {
            Flags f = FlagsOf(b);
            return f.hot == hot && f.pressed == pressed && GetCapture() == capture;
        });
    }

    // Moves over the button and holds the left button down there: hot, pressed and captured.
    void PressInside()
    {
        HWND b = windows.button();
        MoveTo(inside.x, inside.y);
        ASSERT_TRUE(WaitFor(TRUE, FALSE, b)) << State();
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        ASSERT_TRUE(WaitFor(TRUE, TRUE, b)) << State();
    }

    std::string State() const
    {
        Flags f = FlagsOf(windows.button());
        return "hot " + std::to_string(f.hot) + ", pressed " + std::to_string(f.pressed) + ", capture " + (GetCapture() == windows.button() ? "button" : GetCapture() ? "other"
                                                                                                                                                                      : "none");
    }

    ButtonWindows windows;
    RECT screenRect;
    POINT inside;
    POINT outside;
};

TEST_F(MouseTracking, FollowsTheMouseThroughAClick)
{
    HWND b = windows.button();
    MoveTo(outside.x, outside.y);
    PumpFor(100);
    ASSERT_EQ(FlagsOf(b).hot, FALSE);

    MoveTo(inside.x, inside.y);
    ASSERT_TRUE(WaitFor(TRUE, FALSE, b)) << "the first move over the button: " << State();

    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(WaitFor(TRUE, TRUE, b)) << "left button down: " << State();

    MoveTo(outside.x, outside.y);
    ASSERT_TRUE(WaitFor(FALSE, TRUE, b)) << "leaving while held keeps the capture: " << State();

    MoveTo(inside.x + 5, inside.y);
    ASSERT_TRUE(WaitFor(TRUE, TRUE, b)) << "back inside: " << State();

    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil(2000, [] { return !ParentCommands().empty(); })) << "no click reached the parent";
    EXPECT_EQ(ParentCommands()[0].first, BN_CLICKED);
    EXPECT_EQ(ParentCommands()[0].second, GetDlgCtrlID(b));
    // The capture is released on button up; the system's own move after the release, with the
    // cursor still over the button, captures again: hot and not pressed.
    MoveTo(inside.x, inside.y + 5);
    ASSERT_TRUE(WaitFor(TRUE, FALSE, b)) << "after button up: " << State();

    MoveTo(outside.x, outside.y);
    ASSERT_TRUE(WaitFor(FALSE, FALSE, nullptr)) << "leaving unpressed releases the capture: " << State();
}

TEST_F(MouseTracking, ReleasingOutsideSendsNoClick)
{
    HWND b = windows.button();
    ASSERT_NO_FATAL_FAILURE(PressInside());
    MoveTo(outside.x, outside.y);
    ASSERT_TRUE(WaitFor(FALSE, TRUE, b)) << State();
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor(FALSE, FALSE, nullptr)) << State();
    PumpFor(100);
    for (const auto& command : ParentCommands())
        EXPECT_NE(command.first, BN_CLICKED) << "a click was reported for a release outside the button";
}

TEST_F(MouseTracking, MovesArePassedOnToTheButton)
{
    HWND b = windows.button();
    MoveTo(inside.x, inside.y);
    ASSERT_TRUE(WaitFor(TRUE, FALSE, b)) << State();
    // The owner-drawn button still reports a click that is sent as messages.
    POINT client = inside;
    ScreenToClient(b, &client);
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    EXPECT_EQ(FlagsOf(b).pressed, TRUE);
    EXPECT_EQ(SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y)), 1);
    EXPECT_EQ(FlagsOf(b).pressed, FALSE);
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(ParentCommands().size(), 1u);
    EXPECT_EQ(ParentCommands()[0].first, BN_CLICKED);
}

TEST_F(MouseTracking, SetCursorShowsTheRecordsCursorWhateverTheHitTest)
{
    HWND b = windows.button();
    HCURSOR arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    HCURSOR cross = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    SetCursor(cross);
    EXPECT_EQ(SendMessageA(b, WM_SETCURSOR, reinterpret_cast<WPARAM>(b), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(GetCursor(), arrow) << "the default cursor of an image button is the arrow";

    ASSERT_TRUE(SetImageButtonCursor(b, cross));
    const WORD hitTests[] = {HTCLIENT, HTBORDER, HTNOWHERE, static_cast<WORD>(HTERROR)};
    for (WORD hit : hitTests) {
        SetCursor(arrow);
        EXPECT_EQ(SendMessageA(b, WM_SETCURSOR, reinterpret_cast<WPARAM>(b), MAKELPARAM(hit, WM_MOUSEMOVE)), 1)
            << "hit test " << hit;
        EXPECT_EQ(GetCursor(), cross) << "hit test " << hit;
    }
}

TEST_F(MouseTracking, DisablingTheParentResetsAHeldButton)
{
    HWND b = windows.button();
    ASSERT_NO_FATAL_FAILURE(PressInside());
    EnableWindow(windows.parent(), FALSE);
    Flags f = FlagsOf(b);
    EXPECT_EQ(f.hot, FALSE);
    EXPECT_EQ(f.pressed, FALSE);
    SendMouse(MOUSEEVENTF_LEFTUP);
    PumpFor(100);
}

} // namespace
