#pragma once
// Pixels of what is on screen, for screenshots and for the tests' colour checks.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> bgra; // top-down rows, 0x00RRGGBB

    uint32_t At(int x, int y) const { return bgra[static_cast<size_t>(y) * width + x]; }
};

// The screen inside rc (screen coordinates), as the X server shows it.
bool CaptureScreenRect(const RECT& rc, Pixels& out);
// The window's client area, once what is waiting to be painted has been.
bool CaptureWindow(HWND hwnd, Pixels& out);
// A bitmap's own pixels, as 0x00RRGGBB.
bool ReadBitmapPixels(HBITMAP bitmap, Pixels& out);

bool WritePng(const std::wstring& path, const Pixels& pixels);
