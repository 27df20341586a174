#pragma once
// Build artefacts and scripts name Linux paths; Wine shows the Linux root as drive Z:.
#include <windows.h>

#include <string>

// A Linux path /x/y as Z:\x\y; any other path (one with a drive, a relative one) as it is.
inline std::wstring WinePath(const std::wstring& strPath)
{
    if (strPath.empty() || strPath[0] != L'/')
        return strPath;
    std::wstring strOut = L"Z:";
    for (wchar_t ch : strPath)
        strOut += ch == L'/' ? L'\\' : ch;
    return strOut;
}

// The same for a path in UTF-8, as the build and the command line hand them over.
inline std::wstring WinePath(const char* pszPath)
{
    int cch = MultiByteToWideChar(CP_UTF8, 0, pszPath, -1, nullptr, 0);
    if (cch <= 1)
        return {};
    std::wstring strPath(static_cast<size_t>(cch), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pszPath, -1, &strPath[0], cch);
    strPath.resize(static_cast<size_t>(cch - 1));
    return WinePath(strPath);
}
inline std::wstring WinePath(const std::string& strPath) { return WinePath(strPath.c_str()); }
