#pragma once
// A library's exports and the files beside the running program.
#include <windows.h>

#include <string>

// GetProcAddress answers one function type for every export; the caller names the real one.
template <class T>
T ExportAs(HMODULE hmod, const char* pszName)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(hmod, pszName)));
}

// The path of a file of that name in the running program's folder.
inline std::wstring BesideProgram(const wchar_t* pszName)
{
    wchar_t wszPath[MAX_PATH * 2] = {};
    DWORD cch = GetModuleFileNameW(nullptr, wszPath, ARRAYSIZE(wszPath));
    std::wstring strPath(wszPath, cch);
    size_t ich = strPath.find_last_of(L"\\/");
    return (ich == std::wstring::npos ? std::wstring() : strPath.substr(0, ich + 1)) + pszName;
}
