// The processes around a partner that a test cannot be itself:
//
//   partnerorigin start PROGRAM [ARG...]   starts PROGRAM suspended, each ARG "{self}" replaced by
//                                          this process's id, prints "started CHILD by SELF" and
//                                          ends, so that its id is free for another process
//   partnerorigin serve PIPE               makes the pipe's one instance, prints "serving SELF" and
//                                          holds it until its standard input ends
//
// Exit code: 0 when it did so, 1 when a call failed, 2 for bad arguments.
#include "win32/Holder.h"
#include "win32/Process.h"

#include <cstdio>
#include <string>

namespace {

int Start(int argc, wchar_t** argv)
{
    const std::wstring wszSelf = std::to_wstring(GetCurrentProcessId());
    std::wstring wszCommandLine = QuoteArgument(argv[2]);
    for (int i = 3; i < argc; ++i)
        wszCommandLine += L" " + QuoteArgument(std::wstring(argv[i]) == L"{self}" ? wszSelf : std::wstring(argv[i]));
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(argv[2], &wszCommandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return 1;
    CHandle process(pi.hProcess), thread(pi.hThread);
    std::printf("started %lu by %lu\n", pi.dwProcessId, GetCurrentProcessId());
    return 0;
}

int Serve(const wchar_t* wszPipe)
{
    CFile pipe(CreateNamedPipeW(wszPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                4096, 4096, 0, nullptr));
    if (!pipe)
        return 1;
    std::printf("serving %lu\n", GetCurrentProcessId());
    std::fflush(stdout);
    char ch = 0;
    DWORD cbRead = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ch, 1, &cbRead, nullptr) && cbRead)
        continue;
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring wszMode = argc > 1 ? argv[1] : L"";
    if (wszMode == L"start" && argc > 2)
        return Start(argc, argv);
    if (wszMode == L"serve" && argc == 3)
        return Serve(argv[2]);
    std::fputs("usage: partnerorigin start PROGRAM [ARG...] | serve PIPE\n", stderr);
    return 2;
}
