#include "TempFiles.h"

#include <algorithm>
#include <stdexcept>

CTempDir::CTempDir()
{
    wchar_t wszTemp[MAX_PATH];
    const DWORD cch = GetTempPathW(MAX_PATH, wszTemp);
    if (cch == 0 || cch >= MAX_PATH)
        throw std::runtime_error("GetTempPathW failed");
    for (unsigned n = 0; n < 1000; ++n)
    {
        std::wstring strDir = std::wstring(wszTemp) + L"markertest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(n);
        if (CreateDirectoryW(strDir.c_str(), nullptr))
        {
            m_strDir = strDir;
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be made");
}

CTempDir::~CTempDir()
{
    for (const std::wstring& strFile : m_rgstrFiles)
        DeleteFileW(strFile.c_str());
    for (auto it = m_rgstrDirs.rbegin(); it != m_rgstrDirs.rend(); ++it)
        RemoveDirectoryW(it->c_str());
    RemoveDirectoryW(m_strDir.c_str());
}

std::wstring CTempDir::Track(const std::wstring& strName)
{
    std::wstring strPath = m_strDir + L"\\" + strName;
    m_rgstrFiles.push_back(strPath);
    return strPath;
}

std::wstring CTempDir::MakeDir(const std::wstring& strName)
{
    std::wstring strPath = m_strDir + L"\\" + strName;
    if (!CreateDirectoryW(strPath.c_str(), nullptr))
        throw std::runtime_error("CreateDirectoryW failed");
    m_rgstrDirs.push_back(strPath);
    return strPath;
}

static void WriteAll(HANDLE hFile, const std::string& strBytes)
{
    size_t ib = 0;
    while (ib < strBytes.size())
    {
        const DWORD cbChunk = static_cast<DWORD>(std::min<size_t>(strBytes.size() - ib, 1u << 20));
        DWORD cbWritten = 0;
        if (!WriteFile(hFile, strBytes.data() + ib, cbChunk, &cbWritten, nullptr) || cbWritten != cbChunk)
            throw std::runtime_error("WriteFile failed");
        ib += cbChunk;
    }
}

std::wstring CTempDir::Write(const std::wstring& strName, const std::string& strBytes)
{
    std::wstring strPath = Track(strName);
    CHandle file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        throw std::runtime_error("CreateFileW failed");
    WriteAll(file.Get(), strBytes);
    return strPath;
}

std::wstring CTempDir::WriteSized(const std::wstring& strName, unsigned long long cbTotal, const std::string& strTail)
{
    std::wstring strPath = Track(strName);
    CHandle file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() || strTail.size() > cbTotal)
        throw std::runtime_error("CreateFileW failed");
    LARGE_INTEGER liOffset;
    liOffset.QuadPart = static_cast<LONGLONG>(cbTotal - strTail.size());
    if (!SetFilePointerEx(file.Get(), liOffset, nullptr, FILE_BEGIN))
        throw std::runtime_error("SetFilePointerEx failed");
    WriteAll(file.Get(), strTail);
    if (!SetEndOfFile(file.Get()))
        throw std::runtime_error("SetEndOfFile failed");
    return strPath;
}
