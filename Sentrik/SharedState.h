#pragma once

#include <windows.h>

/*
 * Lives in the ".Sentrik" section, which every process that maps the library
 * shares: the host writes it, the hook procedure in any process reads it.
 * Each field is one aligned handle (32 bits, or 64 in the x64 build), so a read
 * never sees half a write. The first three fields are what hosts and hooked processes
 * rely on; the hook's owner follows them.
 */
struct SENTRIKSHARED
{
    HWND hwndListener;
    HWND hwndMostRecent;
    HHOOK hhook;
    /* The process that set the hook, and when it was made (a reused process id is another
     * process): a hook whose owner has ended posts nothing, even where the system kept it. */
    DWORD dwHookOwner;
    ULONGLONG ullHookOwnerCreated;
};

extern SENTRIKSHARED g_shared;
extern HINSTANCE g_hinstSentrik;

extern "C" LRESULT CALLBACK CallWndRetProc(int nCode, WPARAM wParam, LPARAM lParam);

/* Whether the process that set the hook still runs; true when nothing says otherwise. */
bool IsHookOwnerAlive();
