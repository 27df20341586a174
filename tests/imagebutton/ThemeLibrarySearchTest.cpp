// The theme library is asked for in the system folder only, never by a bare name, which the loader
// would look for in the folder of the program that loads the plug-in first (uxtheme is not one of
// the DLLs the system always takes from its own folder). Every load the image button makes goes
// through this program's import table, where the patches record it.
//
// Wine cannot show the planted DLL itself: its user32 loads uxtheme by the bare name as the first
// window is created, so a UXTHEME.DLL beside the program is what Wine reports loaded before any
// button exists, whatever the button asks for afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ImageButtonTestSupport.h"
#include "imagebutton/ImageButton.h"
#include "imagebutton/ThemeLibrary.h"
#include "win32/Text.h"

using namespace ibtest;

namespace {

struct LoadCall
{
    std::string api;
    std::wstring name;
    DWORD flags;
};

std::vector<LoadCall> g_calls;
bool g_refuseSearchFlags = false;
void* g_pfnLoadLibraryA = nullptr;
void* g_pfnLoadLibraryW = nullptr;
void* g_pfnLoadLibraryExA = nullptr;
void* g_pfnLoadLibraryExW = nullptr;

HMODULE WINAPI RecordLoadLibraryA(LPCSTR name)
{
    g_calls.push_back({"LoadLibraryA", Wide(name ? name : ""), 0});
    return reinterpret_cast<decltype(&LoadLibraryA)>(g_pfnLoadLibraryA)(name);
}

HMODULE WINAPI RecordLoadLibraryW(LPCWSTR name)
{
    g_calls.push_back({"LoadLibraryW", name ? name : L"", 0});
    return reinterpret_cast<decltype(&LoadLibraryW)>(g_pfnLoadLibraryW)(name);
}

HMODULE WINAPI RecordLoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags)
{
    g_calls.push_back({"LoadLibraryExA", Wide(name ? name : ""), flags});
    return reinterpret_cast<decltype(&LoadLibraryExA)>(g_pfnLoadLibraryExA)(name, file, flags);
}

// With g_refuseSearchFlags, a loader from before the search flags (Windows 7 without its loader
// update), which refuses them as an invalid parameter.
HMODULE WINAPI RecordLoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags)
{
    g_calls.push_back({"LoadLibraryExW", name ? name : L"", flags});
    if (g_refuseSearchFlags && (flags & 0xFF00)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<decltype(&LoadLibraryExW)>(g_pfnLoadLibraryExW)(name, file, flags);
}

std::wstring Lower(std::wstring s)
{
    if (!s.empty())
        CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

std::wstring SystemFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    return path;
}

// Only the system folder can be searched: the search flag alone, or a full path into that folder.
bool SearchesOnlyTheSystemFolder(const LoadCall& call)
{
    const DWORD otherPlaces = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_WITH_ALTERED_SEARCH_PATH;
    if ((call.flags & LOAD_LIBRARY_SEARCH_SYSTEM32) && !(call.flags & otherPlaces))
        return true;
    const std::wstring folder = Lower(SystemFolder()) + L"\\";
    const std::wstring name = Lower(call.name);
    return name.compare(0, folder.size(), folder) == 0 && name.find(L'\\', folder.size()) == std::wstring::npos;
}

std::string Describe(const std::vector<LoadCall>& calls)
{
    std::string s;
    for (const LoadCall& call : calls) {
        char flags[16];
        wsprintfA(flags, "0x%lx", call.flags);
        s += call.api + "(\"" + Utf8(call.name) + "\", " + flags + ") ";
    }
    return s.empty() ? "(none)" : s;
}

struct LoaderCase
{
    const char* name;
    bool refuseSearchFlags;
    size_t calls; // loads the button makes for its theme library
};

class ThemeLibrarySearchTest : public ::testing::TestWithParam<LoaderCase>
{
};

TEST_P(ThemeLibrarySearchTest, ThemeLibraryIsAskedForInTheSystemFolderOnly)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    CImportPatch patches[] = {
        CImportPatch(self, "LoadLibraryA", reinterpret_cast<void*>(&RecordLoadLibraryA)),
        CImportPatch(self, "LoadLibraryW", reinterpret_cast<void*>(&RecordLoadLibraryW)),
        CImportPatch(self, "LoadLibraryExA", reinterpret_cast<void*>(&RecordLoadLibraryExA)),
        CImportPatch(self, "LoadLibraryExW", reinterpret_cast<void*>(&RecordLoadLibraryExW)),
    };
    g_pfnLoadLibraryA = patches[0].Original();
    g_pfnLoadLibraryW = patches[1].Original();
    g_pfnLoadLibraryExA = patches[2].Original();
    g_pfnLoadLibraryExW = patches[3].Original();
    g_calls.clear();
    g_refuseSearchFlags = GetParam().refuseSearchFlags;

    EnableImageButtonTheming();
    ButtonWindows windows(120, 40, "Reply");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    const std::vector<LoadCall> calls = g_calls;
    g_refuseSearchFlags = false;

    ASSERT_TRUE(IsThemeLibraryLoaded()) << "no theme library; loads seen: " << Describe(calls);
    EXPECT_NE(nullptr, themeLibrary.module);
    EXPECT_EQ(GetModuleHandleW(L"uxtheme.dll"), themeLibrary.module) << "the module kept is not uxtheme";
    ASSERT_EQ(GetParam().calls, calls.size()) << "loads seen: " << Describe(calls);
    for (const LoadCall& call : calls)
        EXPECT_TRUE(SearchesOnlyTheSystemFolder(call)) << "a load that may search elsewhere: " << Describe({call});
    DestroyWindow(windows.button());
    EXPECT_FALSE(IsThemeLibraryLoaded()) << "the last button took the library along";
}

INSTANTIATE_TEST_SUITE_P(Loaders, ThemeLibrarySearchTest,
                         ::testing::Values(LoaderCase{"WithSearchFlags", false, 1},
                                           LoaderCase{"BeforeSearchFlags", true, 2}),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

// A loader without the search flags gets the full path, built in a buffer of MAX_PATH characters:
// the longest that fits (with its terminator) is tried, one character more is not.
struct PathLengthCase
{
    const char* name;
    size_t cchFullPath; // the system folder's length, a backslash and "uxtheme.dll"
    bool tried;
};

void PrintTo(const PathLengthCase& c, std::ostream* os) { *os << c.name; }

size_t g_cchSystemFolder = 0;

UINT WINAPI LongSystemDirectoryW(LPWSTR buffer, UINT cch)
{
    const std::wstring folder = L"C:\\" + std::wstring(g_cchSystemFolder - 3, L'x');
    if (cch <= folder.size())
        return static_cast<UINT>(folder.size() + 1);
    lstrcpyW(buffer, folder.c_str());
    return static_cast<UINT>(folder.size());
}

class ThemeLibraryPathLengthTest : public ::testing::TestWithParam<PathLengthCase>
{
};

TEST_P(ThemeLibraryPathLengthTest, TheFullPathIsTriedOnlyWhereItFits)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    CImportPatch loadW(self, "LoadLibraryW", reinterpret_cast<void*>(&RecordLoadLibraryW));
    CImportPatch loadExW(self, "LoadLibraryExW", reinterpret_cast<void*>(&RecordLoadLibraryExW));
    CImportPatch systemDir(self, "GetSystemDirectoryW", reinterpret_cast<void*>(&LongSystemDirectoryW));
    ASSERT_TRUE(loadW.Applied() && loadExW.Applied() && systemDir.Applied());
    g_pfnLoadLibraryW = loadW.Original();
    g_pfnLoadLibraryExW = loadExW.Original();
    g_cchSystemFolder = GetParam().cchFullPath - lstrlenW(L"\\uxtheme.dll");
    g_calls.clear();
    g_refuseSearchFlags = true;

    EnableImageButtonTheming();
    ButtonWindows windows(120, 40, "Reply");
    ASSERT_TRUE(SubclassImageButton(windows.button()));
    const std::vector<LoadCall> calls = g_calls;
    g_refuseSearchFlags = false;
    DestroyWindow(windows.button());

    std::vector<LoadCall> fullPaths;
    for (const LoadCall& call : calls)
        if (call.api == "LoadLibraryW")
            fullPaths.push_back(call);
    ASSERT_EQ(GetParam().tried ? 1u : 0u, fullPaths.size()) << "loads seen: " << Describe(calls);
    if (GetParam().tried) {
        EXPECT_EQ(GetParam().cchFullPath, fullPaths[0].name.size()) << "loads seen: " << Describe(calls);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ThemeLibraryPathLengthTest,
                         ::testing::Values(PathLengthCase{"LongestThatFits", MAX_PATH - 1, true},
                                           PathLengthCase{"OneCharacterTooLong", MAX_PATH, false}),
                         [](const ::testing::TestParamInfo<PathLengthCase>& info) { return std::string(info.param.name); });

} // namespace
