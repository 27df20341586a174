/*
 * Finds the centre of a window's unclipped part, moves the real cursor there and sends clicks as
 * messages. Hovering and clicking both fail if the parents clip the window away.
 */
#include "MouseInput.h"

bool VisibleCentre(HWND hwnd, POINT& screen)
{
    RECT visible;
    if (!GetWindowRect(hwnd, &visible)) return false;
    for (HWND parent = GetParent(hwnd); parent; parent = GetParent(parent)) {
        RECT client;
        GetClientRect(parent, &client);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!IntersectRect(&visible, &visible, &client)) return false;
        // Stops after the first parent that is not a child window: GetParent would next give its
        // owner, which does not clip it.
        if (!(GetWindowLongW(parent, GWL_STYLE) & WS_CHILD)) break;
    }
    screen.x = (visible.left + visible.right) / 2;
    screen.y = (visible.top + visible.bottom) / 2;
    return true;
}

bool MoveMouseTo(POINT screen)
{
    if (!SetCursorPos(screen.x, screen.y)) return false;
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute moves count the primary screen as 65536 steps: x 960 of 1920 becomes 32768.
    input.mi.dx = MulDiv(screen.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = MulDiv(screen.y, 65536, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return SendInput(1, &input, sizeof input) == 1;
}

bool HoverOver(HWND hwnd)
{
    POINT screen;
    if (!VisibleCentre(hwnd, screen)) return false;
    return MoveMouseTo(screen);
}

bool ClickWindow(HWND hwnd)
{
    POINT screen;
    if (!VisibleCentre(hwnd, screen)) return false;
    MoveMouseTo(screen);
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    LPARAM at = MAKELPARAM(client.x, client.y);
    // SendMessageW waits, so the click has been handled when this returns.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
    return true;
}
