#pragma once
// The headers and tables of a PE image: one mapped by the loader (a module), or the headers of a
// file on disk. Read in place; nothing is checked beyond what the loader itself relies on.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32/Holder.h"

template <class T>
T* AtRva(HMODULE hmod, DWORD rva)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(hmod) + rva);
}

inline IMAGE_NT_HEADERS* NtHeaders(HMODULE hmod)
{
    return AtRva<IMAGE_NT_HEADERS>(hmod, static_cast<DWORD>(AtRva<IMAGE_DOS_HEADER>(hmod, 0)->e_lfanew));
}

inline DWORD ImageSize(HMODULE hmod) { return NtHeaders(hmod)->OptionalHeader.SizeOfImage; }

// The start of a data directory (IMAGE_DIRECTORY_ENTRY_*), null when the image has none.
template <class T>
T* DirectoryOf(HMODULE hmod, int iEntry)
{
    const IMAGE_DATA_DIRECTORY& dir = NtHeaders(hmod)->OptionalHeader.DataDirectory[iEntry];
    return dir.VirtualAddress ? AtRva<T>(hmod, dir.VirtualAddress) : nullptr;
}

// The names of the export table, in its (sorted) order.
inline std::vector<std::string> ExportNames(HMODULE hmod)
{
    std::vector<std::string> names;
    const auto* pExports = DirectoryOf<const IMAGE_EXPORT_DIRECTORY>(hmod, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (!pExports)
        return names;
    const DWORD* prvaNames = AtRva<const DWORD>(hmod, pExports->AddressOfNames);
    for (DWORD i = 0; i < pExports->NumberOfNames; ++i)
        names.emplace_back(AtRva<const char>(hmod, prvaNames[i]));
    return names;
}

// The section of that name (at most 8 characters), null when there is none.
inline const IMAGE_SECTION_HEADER* FindSection(HMODULE hmod, const char* pszName)
{
    char szName[IMAGE_SIZEOF_SHORT_NAME] = {};
    std::memcpy(szName, pszName, strnlen(pszName, IMAGE_SIZEOF_SHORT_NAME));
    const IMAGE_NT_HEADERS* pNt = NtHeaders(hmod);
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
        if (std::memcmp(pSection->Name, szName, IMAGE_SIZEOF_SHORT_NAME) == 0)
            return pSection;
    return nullptr;
}

// The headers of the image file at that path, as the file holds them; false when it cannot be read.
inline bool ReadImageHeaders(const std::wstring& strPath, IMAGE_NT_HEADERS* pNt)
{
    CFile file(CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    IMAGE_DOS_HEADER dos = {};
    DWORD cb = 0;
    if (!ReadFile(file.Get(), &dos, sizeof dos, &cb, nullptr) || cb != sizeof dos)
        return false;
    if (SetFilePointer(file.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    return ReadFile(file.Get(), pNt, sizeof *pNt, &cb, nullptr) && cb == sizeof *pNt;
}
