#pragma once
#include <windows.h>

struct PARTNEROPTIONS
{
    HWND hwndListener = nullptr;
    DWORD dwHost = 0;
    HWND hwndMostRecent = nullptr;
};

// --listener 0xHWND --host PID [--follow 0xHWND]; false for anything else.
bool ParsePartnerOptions(int argc, wchar_t** argv, PARTNEROPTIONS* pOptions);

// A window handle as a 32-bit process wrote it: its 32 significant bits, sign-extended.
inline HWND HandleFrom32Bits(ULONG_PTR ul)
{
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(static_cast<DWORD>(ul)))); // NOLINT(performance-no-int-to-ptr): a window handle given on the command line as a number
}
