#pragma once
// Mouse input as a person gives it, for scripts and tests.
#include <windows.h>

// The middle of the part of hwnd that is not clipped by its parents, in screen coordinates.
bool VisibleCentre(HWND hwnd, POINT& screen);
// Moves the real cursor there (SetCursorPos and an absolute SendInput move).
bool MoveMouseTo(POINT screen);
bool HoverOver(HWND hwnd);
// Left button down and up at the visible centre, as messages to the window itself.
bool ClickWindow(HWND hwnd);
