#include "imagebutton/ThemeLibrary.h"

#include "imagebutton/ImageButtonRecord.h"

ThemeLibrary themeLibrary = {};

template <typename Proc>
static bool FetchEntryPoint(HMODULE module, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return proc != nullptr;
}

BOOL LoadThemeLibrary()
{
    HMODULE module = LoadLibraryA("UXTHEME.DLL");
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
