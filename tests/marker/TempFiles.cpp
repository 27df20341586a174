#include "TempFiles.h"

#include <stdexcept>

#include "win32/Holder.h"

CTempFolder ScratchFolder()
{
    CTempFolder folder = CTempFolder::Create(L"markertest");
    if (!folder)
        throw std::runtime_error("no scratch directory could be made");
    return folder;
}

std::wstring WriteSized(const CTempFolder& folder, const std::wstring& strName, unsigned long long cbTotal,
                        const std::string& strTail)
{
    std::wstring strPath = folder.File(strName);
    CFile file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || strTail.size() > cbTotal)
        throw std::runtime_error("CreateFileW failed");
    LARGE_INTEGER liOffset;
    liOffset.QuadPart = static_cast<LONGLONG>(cbTotal - strTail.size());
    if (!SetFilePointerEx(file.Get(), liOffset, nullptr, FILE_BEGIN))
        throw std::runtime_error("SetFilePointerEx failed");
    DWORD cbWritten = 0;
    if (!WriteFile(file.Get(), strTail.data(), static_cast<DWORD>(strTail.size()), &cbWritten, nullptr) || cbWritten != strTail.size())
        throw std::runtime_error("WriteFile failed");
    if (!SetEndOfFile(file.Get()))
        throw std::runtime_error("SetEndOfFile failed");
    return strPath;
}
