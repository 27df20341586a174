#include "win32/TempFolder.h"

#include <atomic>
#include <stdexcept>

namespace {

// What is in the folder goes; the folder itself is left to the caller, since an open search keeps it.
void RemoveContents(const std::wstring& strPath)
{
    WIN32_FIND_DATAW fd;
    CFind find(FindFirstFileW((strPath + L"\\*").c_str(), &fd));
    if (!find)
        return;
    do {
        std::wstring strName = fd.cFileName;
        if (strName == L"." || strName == L"..")
            continue;
        std::wstring strChild = strPath + L"\\" + strName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveTree(strChild);
        else
            DeleteFileW(strChild.c_str());
    } while (FindNextFileW(find.Get(), &fd));
}

} // namespace

bool RemoveTree(const std::wstring& strPath)
{
    RemoveContents(strPath);
    RemoveDirectoryW(strPath.c_str());
    return GetFileAttributesW(strPath.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void TempFolderTraits::Free(const std::wstring& strPath)
{
    for (int nAttempt = 0; nAttempt < 20; ++nAttempt) {
        if (RemoveTree(strPath))
            return;
        Sleep(100);
    }
}

CTempFolder CTempFolder::Create(const std::wstring& strPrefix, const std::wstring& strSuffix)
{
    static std::atomic<unsigned> s_nSerial{0};
    wchar_t wszTemp[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, wszTemp))
        return CTempFolder();
    // A folder of that name left by an earlier run of a process with the same id is passed over.
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt) {
        std::wstring strPath = std::wstring(wszTemp) + strPrefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                               + std::to_wstring(++s_nSerial) + strSuffix;
        if (CreateDirectoryW(strPath.c_str(), nullptr))
            return CTempFolder(strPath);
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return CTempFolder();
    }
    return CTempFolder();
}

std::wstring CTempFolder::Write(const std::wstring& strName, const std::string& bytes) const
{
    std::wstring strPath = File(strName);
    if (!WriteFileBytes(strPath, bytes))
        throw std::runtime_error("a file in the temporary folder could not be written");
    return strPath;
}

std::wstring CTempFolder::MakeFolder(const std::wstring& strName) const
{
    std::wstring strPath = File(strName);
    if (!CreateDirectoryW(strPath.c_str(), nullptr))
        throw std::runtime_error("a folder in the temporary folder could not be made");
    return strPath;
}

bool WriteFileBytes(const std::wstring& strPath, const std::string& bytes)
{
    CFile file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD cbWritten = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &cbWritten, nullptr)
           && cbWritten == bytes.size();
}
