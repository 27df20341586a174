#pragma once
// Sentrik.dll as a host sees it (the loader of base/), loaded from the build, from a private
// copy or from a path, with the hook procedure and a view of its shared section.
#include "win32/Module.h"
#include "win32/SentrikLoader.h"

#include <string>

// The shared section's layout as hosts and hooked processes rely on it: three handle-wide fields.
struct SHAREDVIEW
{
    HWND hwndListener;
    HWND hwndMostRecent;
    HHOOK hhook;
};

// The hook procedure's export: the platform compiler's name for LRESULT CALLBACK (int, WPARAM, LPARAM).
#ifdef _WIN64
const char kCallWndRetProcName[] = "?CallWndRetProc@@YA_JH_K_J@Z";
#else
const char kCallWndRetProcName[] = "?CallWndRetProc@@YGJHIJ@Z";
#endif

typedef int(__cdecl* PFNFNSENTRIK)(void);

class CSentrikLibrary : public CSentrikModule
{
public:
    CSentrikLibrary() = default;
    CSentrikLibrary(const CSentrikLibrary&) = delete;
    CSentrikLibrary& operator=(const CSentrikLibrary&) = delete;
    ~CSentrikLibrary();

    // The built DLL itself: its shared section is the one every process using that file sees.
    bool Load(std::string* pszError);
    // A copy under a name of its own, so that this process alone sees its shared section.
    bool LoadPrivateCopy(std::string* pszError);
    // The library at this path (a Windows path).
    bool LoadFrom(const std::wstring& wszPath, std::string* pszError);

    FARPROC Export(const char* pszName) const { return GetProcAddress(Module(), pszName); }
    template <typename T>
    T ExportAs(const char* pszName) const
    {
        return ::ExportAs<T>(Module(), pszName);
    }
    volatile SHAREDVIEW* Shared() const { return CSentrikModule::Shared<SHAREDVIEW>(); }

    HOOKPROC CallWndRetProc = nullptr;

private:
    std::wstring m_wszCopy;
};
