#pragma once
// How the host asks the system to treat its windows' DPI, as players of different ages do.
#include <windows.h>

#include <string>

enum class HostDpiAwareness {
    Default,      // as the program starts: without a manifest, unaware
    Unaware,      // the system scales the whole window; the panes see 96 DPI
    System,       // the panes see the DPI of the screen at the start
    PerMonitorV2, // the panes see their screen's DPI and hear of a change (WM_DPICHANGED_AFTERPARENT)
};

// "unaware", "system" or "per-monitor-v2"; false for anything else.
bool ParseDpiAwareness(const std::wstring& text, HostDpiAwareness& awareness);
const char* DpiAwarenessName(HostDpiAwareness awareness);

// Sets the process's awareness before it makes a window; false where the system refuses it.
bool ApplyDpiAwareness(HostDpiAwareness awareness);

// The DPI that the host lays its pane areas out at: 96 unless it is DPI-aware.
UINT HostDpi(HWND hwnd, HostDpiAwareness awareness);
