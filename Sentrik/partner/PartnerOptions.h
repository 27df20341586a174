#pragma once
#include <windows.h>

#include <string>

struct PARTNEROPTIONS
{
    HWND hwndListener = nullptr;
    DWORD dwHost = 0;
    HWND hwndMostRecent = nullptr;
    DWORD dwShared = 0;   // the host library's shared section, in the host's address space
    std::wstring wszPipe; // the channel's name; empty when not given
};

// --listener 0xHWND --host PID [--follow 0xHWND] --shared 0xADDRESS [--pipe NAME], each once; false
// for anything else. Numbers are plain digits (hexadecimal after 0x), at most 32 bits: no sign, no
// blanks. NAME is the library's pipe: its prefix, then hexadecimal digits and dashes. Without a pipe
// the partner has no channel from a host, which is for the caller to refuse.
bool ParsePartnerOptions(int argc, wchar_t** argv, PARTNEROPTIONS* pOptions);

// A window handle as a 32-bit process wrote it: its 32 significant bits, sign-extended.
inline HWND HandleFrom32Bits(ULONG_PTR ul)
{
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(static_cast<DWORD>(ul)))); // NOLINT(performance-no-int-to-ptr): a window handle given on the command line as a number
}
