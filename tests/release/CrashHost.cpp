// Loads a plug-in DLL by path and crashes inside it: DllGetClassObject writes its result through a
// pointer that points nowhere, as a broken host could make it. The backtrace test reads the report.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: crash_host DLL\n");
        return 2;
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
