#pragma once
// A folder of its own under the temporary directory, removed with everything in it at the end.
#include <windows.h>

#include <string>

#include "win32/Holder.h"

// Removes the tree; a program that has only just ended may hold a file for a moment, so the
// removal is tried again for up to two seconds.
struct TempFolderTraits
{
    using Type = std::wstring;
    static Type Empty() { return std::wstring(); }
    static bool IsEmpty(const Type& strPath) { return strPath.empty(); }
    static void Free(const Type& strPath);
};

class CTempFolder : public CHolder<TempFolderTraits>
{
public:
    using CHolder<TempFolderTraits>::CHolder;

    // A new folder named strPrefix-<process>-<serial><strSuffix>; empty when none could be made.
    static CTempFolder Create(const std::wstring& strPrefix, const std::wstring& strSuffix = std::wstring());

    const std::wstring& Path() const { return Get(); }
    std::wstring File(const std::wstring& strName) const { return Get() + L"\\" + strName; }
    // Writes the bytes to a file of that name in the folder; its path. Throws std::runtime_error when
    // the file cannot be written, so that a file that is not there never passes for an empty one.
    std::wstring Write(const std::wstring& strName, const std::string& bytes) const;
    // Makes a folder of that name (relative to this one) that goes with it; its path. Throws
    // std::runtime_error when it cannot be made.
    std::wstring MakeFolder(const std::wstring& strName) const;
};

// Creates or replaces the file with exactly these bytes.
bool WriteFileBytes(const std::wstring& strPath, const std::string& bytes);
// Removes a folder and everything below it; false if anything is left.
bool RemoveTree(const std::wstring& strPath);
