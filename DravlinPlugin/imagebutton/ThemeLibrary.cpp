#include "imagebutton/ThemeLibrary.h"

#include "imagebutton/ImageButtonRecord.h"

ThemeLibrary themeLibrary = {};

template <typename Proc>
static bool FetchEntryPoint(HMODULE module, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return proc != nullptr;
}

// From the system folder only: a bare name is looked for in the host's own folder first, where
// anyone may have put a DLL of that name. A loader from before the search flags (Windows 7
// without its loader update) refuses them with ERROR_INVALID_PARAMETER; the full path does then.
static HMODULE LoadSystemLibrary(LPCWSTR name)
{
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER)
        return module;
    WCHAR path[MAX_PATH];
    const UINT cchDir = GetSystemDirectoryW(path, MAX_PATH);
    const int cchName = lstrlenW(name);
    if (cchDir == 0 || cchDir + 1 + cchName >= MAX_PATH)
        return nullptr;
    path[cchDir] = L'\\';
    lstrcpyW(path + cchDir + 1, name);
    return LoadLibraryW(path);
}

BOOL LoadThemeLibrary()
{
    HMODULE module = LoadSystemLibrary(L"uxtheme.dll");
    if (!module)
        return FALSE;

    ThemeLibrary library = {};
    library.module = module;
    bool complete = FetchEntryPoint(module, "OpenThemeData", library.OpenThemeData)
                    && FetchEntryPoint(module, "DrawThemeBackground", library.DrawThemeBackground)
                    && FetchEntryPoint(module, "CloseThemeData", library.CloseThemeData)
                    && FetchEntryPoint(module, "DrawThemeText", library.DrawThemeText)
                    && FetchEntryPoint(module, "GetThemeTextExtent", library.GetThemeTextExtent);
    if (!complete) {
        FreeLibrary(module);
        themeLibrary = ThemeLibrary{};
        return FALSE;
    }
    themeLibrary = library;
    return TRUE;
}

void UnloadThemeLibrary()
{
    if (buttonTheme && themeLibrary.CloseThemeData)
        themeLibrary.CloseThemeData(buttonTheme);
    buttonTheme = nullptr;
    if (themeLibrary.module)
        FreeLibrary(themeLibrary.module);
    themeLibrary = ThemeLibrary{};
}

BOOL IsThemeLibraryLoaded()
{
    return themeLibrary.module != nullptr;
}
