#pragma once
// Registry keys and the few reads the hosts and tests make of them.
#include <windows.h>

#include <string>
#include <vector>

#include "win32/Holder.h"

using CRegKey = CHolder<RegKeyTraits>;

// The key opened, or an empty holder (RegOpenKeyExW's status in *plStatus when asked).
CRegKey OpenKey(HKEY hkeyParent, const std::wstring& strPath, REGSAM sam = KEY_READ, LONG* plStatus = nullptr);
// Creates the key, or opens it where it is there already; an empty holder when neither works.
CRegKey CreateKey(HKEY hkeyParent, const std::wstring& strPath, REGSAM sam = KEY_WRITE, LONG* plStatus = nullptr);
// samView is 0 (this program's own view), KEY_WOW64_32KEY or KEY_WOW64_64KEY.
bool KeyExists(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView = 0);
// A REG_SZ or REG_EXPAND_SZ value as stored (not expanded); empty when absent or of another type.
std::wstring ReadString(HKEY hkey, const wchar_t* pszName);
// A REG_DWORD value; 0 when absent or of another type.
DWORD ReadDword(HKEY hkey, const wchar_t* pszName);
// The names in name order: the registry's own order is not one to compare against.
std::vector<std::wstring> ValueNames(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView = 0);
std::vector<std::wstring> SubkeyNames(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView = 0);
