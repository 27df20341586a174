#pragma once
#include <windows.h>

struct PARTNEROPTIONS
{
    HWND hwndListener = nullptr;
    DWORD dwHost = 0;
    HWND hwndMostRecent = nullptr;
    DWORD dwShared = 0; // the host library's shared section, in the host's address space
};

// --listener 0xHWND --host PID [--follow 0xHWND] --shared 0xADDRESS, each once; false for anything
// else. Numbers are plain digits (hexadecimal after 0x), at most 32 bits: no sign, no blanks.
bool ParsePartnerOptions(int argc, wchar_t** argv, PARTNEROPTIONS* pOptions);

// A window handle as a 32-bit process wrote it: its 32 significant bits, sign-extended.
inline HWND HandleFrom32Bits(ULONG_PTR ul)
{
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(static_cast<DWORD>(ul)))); // NOLINT(performance-no-int-to-ptr): a window handle given on the command line as a number
}
