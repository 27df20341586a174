#pragma once

#include <windows.h>

/*
 * Lives in the ".Sentrik" section, which every process that maps the library
 * shares: the host writes it, the hook procedure in any process reads it.
 * Each field is one aligned handle (32 bits, or 64 in the x64 build), so a read
 * never sees half a write.
 */
struct SENTRIKSHARED
{
    HWND hwndListener;
    HWND hwndMostRecent;
    HHOOK hhook;
};

extern SENTRIKSHARED g_shared;
extern HINSTANCE g_hinstSentrik;

extern "C" LRESULT CALLBACK CallWndRetProc(int nCode, WPARAM wParam, LPARAM lParam);
