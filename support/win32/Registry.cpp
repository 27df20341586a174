#include "win32/Registry.h"

#include <algorithm>
#include <cwchar>

CRegKey OpenKey(HKEY hkeyParent, const std::wstring& strPath, REGSAM sam, LONG* plStatus)
{
    CRegKey key;
    LONG lStatus = RegOpenKeyExW(hkeyParent, strPath.c_str(), 0, sam, key.Out());
    if (plStatus)
        *plStatus = lStatus;
    if (lStatus != ERROR_SUCCESS)
        key.Detach(); // RegOpenKeyExW may leave anything in the out parameter when it fails
    return key;
}

CRegKey CreateKey(HKEY hkeyParent, const std::wstring& strPath, REGSAM sam, LONG* plStatus)
{
    CRegKey key;
    LONG lStatus = RegCreateKeyExW(hkeyParent, strPath.c_str(), 0, nullptr, 0, sam, nullptr, key.Out(), nullptr);
    if (plStatus)
        *plStatus = lStatus;
    if (lStatus != ERROR_SUCCESS)
        key.Detach();
    return key;
}

bool KeyExists(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView)
{
    return static_cast<bool>(OpenKey(hkeyRoot, strPath, KEY_READ | samView));
}

std::wstring ReadString(HKEY hkey, const wchar_t* pszName)
{
    DWORD dwType = 0;
    DWORD cb = 0;
    if (RegQueryValueExW(hkey, pszName, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS)
        return {};
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ)
        return {};
    std::wstring strText(cb / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(hkey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&strText[0]), &cb) != ERROR_SUCCESS)
        return {};
    strText.resize(wcslen(strText.c_str()));
    return strText;
}

DWORD ReadDword(HKEY hkey, const wchar_t* pszName)
{
    DWORD dwType = 0;
    DWORD dwValue = 0;
    DWORD cb = sizeof dwValue;
    if (RegQueryValueExW(hkey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cb) != ERROR_SUCCESS)
        return 0;
    return dwType == REG_DWORD ? dwValue : 0;
}

namespace {

// Names by index, until the enumeration says there are no more.
template <class Enum>
std::vector<std::wstring> Names(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView, Enum fnEnum)
{
    std::vector<std::wstring> names;
    CRegKey key = OpenKey(hkeyRoot, strPath, KEY_READ | samView);
    if (!key)
        return names;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        wchar_t wszName[256];
        DWORD cch = ARRAYSIZE(wszName);
        if (fnEnum(key.Get(), dwIndex, wszName, &cch) != ERROR_SUCCESS)
            break;
        names.emplace_back(wszName, cch);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::wstring> ValueNames(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView)
{
    return Names(hkeyRoot, strPath, samView, [](HKEY hkey, DWORD dwIndex, wchar_t* pszName, DWORD* pcch) {
        return RegEnumValueW(hkey, dwIndex, pszName, pcch, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::wstring> SubkeyNames(HKEY hkeyRoot, const std::wstring& strPath, REGSAM samView)
{
    return Names(hkeyRoot, strPath, samView, [](HKEY hkey, DWORD dwIndex, wchar_t* pszName, DWORD* pcch) {
        return RegEnumKeyExW(hkey, dwIndex, pszName, pcch, nullptr, nullptr, nullptr, nullptr);
    });
}
