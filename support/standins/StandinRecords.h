#pragma once
// Reads back what the stand-in programs recorded. A record is a block of lines in UTF-8:
//   begin <process id>
//   program <full path of the started executable>
//   cmdline <GetCommandLineW() as received>
//   argc <n>
//   arg <argv[i] as CommandLineToArgvW splits the command line>   (n lines, argv[0] first)
//   show <wShowWindow when STARTF_USESHOWWINDOW is set, else -1>
//   end
// '%' and control characters inside a value are written as %XX.
#include <windows.h>

#include <string>
#include <vector>

struct StandinStart
{
    DWORD pid = 0;
    std::wstring program;
    std::wstring cmdline;
    std::vector<std::wstring> argv;
    int show = -1;

    // The command line after the program's own token and the one blank that follows it.
    std::wstring Arguments() const;
};

// Complete records only; a record still being written is left for the next read.
std::vector<StandinStart> ReadStandinRecords(const std::wstring& path);

// Polls until at least count records are present or timeoutMs has passed; returns what is there.
std::vector<StandinStart> WaitForStandinRecords(const std::wstring& path, size_t count,
                                                DWORD timeoutMs);
