#pragma once
#include <windows.h>
#include <string>

// Shows text in a small top-level window for a number of seconds, then returns.
void ShowStandinWindow(HINSTANCE hInstance, const std::wstring& caption, const std::wstring& text,
                       UINT seconds);
