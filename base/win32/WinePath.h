#pragma once
// Build artefacts arrive as Linux paths; Wine shows the Linux root as drive Z:.
#include <string>

inline std::wstring WinePath(const char* pszLinuxPath)
{
    std::wstring strPath = L"Z:";
    for (const char* pch = pszLinuxPath; *pch; ++pch)
        strPath += (*pch == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*pch));
    return strPath;
}
