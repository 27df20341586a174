#pragma once
// Sentrik.dll as a host sees it: loaded by path, its exports resolved by name, and a view of
// its shared section found through the loaded image's own section table.
#include "win32/Holder.h"
#include "win32/Module.h"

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

typedef HHOOK(__cdecl* PFNSETCBTHOOK)(HWND);
typedef int(__cdecl* PFNCLEARCBTHOOK)(void);
typedef int(__cdecl* PFNSETMOSTRECENTWINDOW)(HWND);
typedef int(__cdecl* PFNFNSENTRIK)(void);

class CSentrikLibrary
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

    HMODULE Module() const { return m_module.Get(); }
    FARPROC Export(const char* pszName) const { return GetProcAddress(m_module.Get(), pszName); }
    template <typename T>
    T ExportAs(const char* pszName) const
    {
        return ::ExportAs<T>(m_module.Get(), pszName);
    }
    const IMAGE_SECTION_HEADER* SharedSectionHeader() const;
    volatile SHAREDVIEW* Shared() const;

    PFNSETCBTHOOK SetCBTHook = nullptr;
    PFNCLEARCBTHOOK ClearCBTHook = nullptr;
    PFNSETMOSTRECENTWINDOW SetMostRecentWindow = nullptr;
    HOOKPROC CallWndRetProc = nullptr;

private:
    CModule m_module;
    std::wstring m_wszCopy;
};
