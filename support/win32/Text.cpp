#include "win32/Text.h"

#include <windows.h>

std::string Utf8(const std::wstring& strText)
{
    if (strText.empty())
        return {};
    int cb = WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0, nullptr, nullptr);
    std::string strOut(static_cast<size_t>(cb), '\0');
    WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0], cb, nullptr, nullptr);
    return strOut;
}

std::string Narrow(const std::wstring& strText, unsigned codePage, unsigned long dwFlags)
{
    if (strText.empty())
        return {};
    int cb = WideCharToMultiByte(codePage, dwFlags, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0,
                                 nullptr, nullptr);
    std::string strOut(static_cast<size_t>(cb), '\0');
    WideCharToMultiByte(codePage, dwFlags, strText.c_str(), static_cast<int>(strText.size()), &strOut[0], cb, nullptr,
                        nullptr);
    return strOut;
}

std::wstring Wide(const std::string& strText)
{
    if (strText.empty())
        return {};
    int cch = MultiByteToWideChar(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0);
    std::wstring strOut(static_cast<size_t>(cch), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0], cch);
    return strOut;
}

std::string Hex(const char* psz)
{
    if (!psz)
        return "(null)";
    std::string s;
    static const char kDigits[] = "0123456789abcdef";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(psz); *p; ++p) {
        s += kDigits[*p >> 4];
        s += kDigits[*p & 15];
        s += ' ';
    }
    return s.empty() ? "(empty)" : s;
}

std::vector<std::string> Lines(const std::string& szText)
{
    std::vector<std::string> lines;
    for (size_t ich = 0; ich < szText.size();) {
        size_t ichEnd = szText.find('\n', ich);
        if (ichEnd == std::string::npos)
            ichEnd = szText.size();
        std::string szLine = szText.substr(ich, ichEnd - ich);
        if (!szLine.empty() && szLine.back() == '\r')
            szLine.pop_back();
        lines.push_back(szLine);
        ich = ichEnd + 1;
    }
    return lines;
}
