#pragma once
// Registry keys and the few reads the hosts and tests make of them.
#include <windows.h>

#include <string>
#include <vector>

#include "win32/Holder.h"

struct RegKeyTraits : NullEmptyTraits<HKEY>
{
    static void Free(HKEY hkey) { RegCloseKey(hkey); }
};
using CRegKey = CHolder<RegKeyTraits>;

// The key opened, or an empty holder (RegOpenKeyExW's status in *plStatus when asked).
CRegKey OpenKey(HKEY hkeyParent, const std::wstring& strPath, REGSAM sam = KEY_READ, LONG* plStatus = nullptr);
bool KeyExists(HKEY hkeyRoot, const std::wstring& strPath);
// A REG_SZ or REG_EXPAND_SZ value as stored (not expanded); empty when absent or of another type.
std::wstring ReadString(HKEY hkey, const wchar_t* pszName);
// A REG_DWORD value; 0 when absent or of another type.
DWORD ReadDword(HKEY hkey, const wchar_t* pszName);
std::vector<std::wstring> ValueNames(HKEY hkeyRoot, const std::wstring& strPath);
std::vector<std::wstring> SubkeyNames(HKEY hkeyRoot, const std::wstring& strPath);
