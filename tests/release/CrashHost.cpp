// Loads a plug-in DLL by path and crashes inside it: DllGetClassObject writes its result through a
// pointer that points nowhere, as a broken host could make it. With a dump file named, it first
// installs an unhandled-exception filter that writes a minidump there with MiniDumpWriteDump, as a
// host's crash reporter does; the minidump test reads it.
//   crash_host DLL [DUMP]
#include <windows.h>
#include <dbghelp.h>
#include <objbase.h>

#include <cstdio>

#include "win32/Holder.h"

namespace {

const wchar_t* g_dumpPath = nullptr;

LONG WINAPI WriteDump(EXCEPTION_POINTERS* exception)
{
    CFile file(::CreateFileW(g_dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        std::fprintf(stderr, "cannot create the dump (error %lu)\n", ::GetLastError());
        return EXCEPTION_CONTINUE_SEARCH;
    }
    MINIDUMP_EXCEPTION_INFORMATION info = {::GetCurrentThreadId(), exception, FALSE};
    if (!::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(), MiniDumpNormal, &info,
                             nullptr, nullptr)) {
        std::fprintf(stderr, "MiniDumpWriteDump failed (error %lu)\n", ::GetLastError());
        return EXCEPTION_CONTINUE_SEARCH;
    }
    std::fprintf(stderr, "dump written\n");
    std::fflush(stderr);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: crash_host DLL [DUMP]\n");
        return 2;
    }
    if (argc == 3) {
        g_dumpPath = argv[2];
        ::SetUnhandledExceptionFilter(WriteDump);
    }
    HMODULE hModule = ::LoadLibraryW(argv[1]);
    if (!hModule) {
        std::fprintf(stderr, "cannot load the DLL (error %lu)\n", ::GetLastError());
        return 2;
    }
    typedef HRESULT(STDAPICALLTYPE * PFNGETCLASSOBJECT)(REFCLSID, REFIID, void**);
    auto pfn = reinterpret_cast<PFNGETCLASSOBJECT>(reinterpret_cast<void*>(::GetProcAddress(hModule, "DllGetClassObject")));
    if (!pfn) {
        std::fprintf(stderr, "no DllGetClassObject\n");
        return 2;
    }
    std::fflush(stdout);
    pfn(GUID_NULL, IID_IClassFactory, reinterpret_cast<void**>(static_cast<INT_PTR>(0x10)));
    std::fprintf(stderr, "DllGetClassObject returned\n");
    return 1;
}
