#pragma once
#include <windows.h>

#include "win32/Holder.h"

// Owns one open registry key; closed when the holder goes.
class CRegKeyHolder : public CHolder<RegKeyTraits>
{
public:
    LONG Open(HKEY hkeyParent, LPCSTR pszSubKey, REGSAM samDesired)
    {
        return Take([&](HKEY* phkey) { return ::RegOpenKeyExA(hkeyParent, pszSubKey, 0, samDesired, phkey); });
    }
    LONG Create(HKEY hkeyParent, LPCSTR pszSubKey, REGSAM samDesired)
    {
        return Take([&](HKEY* phkey) {
            return ::RegCreateKeyExA(hkeyParent, pszSubKey, 0, nullptr, 0, samDesired, nullptr, phkey, nullptr);
        });
    }
    LONG Open(HKEY hkeyParent, LPCWSTR pszSubKey, REGSAM samDesired)
    {
        return Take([&](HKEY* phkey) { return ::RegOpenKeyExW(hkeyParent, pszSubKey, 0, samDesired, phkey); });
    }
    LONG Create(HKEY hkeyParent, LPCWSTR pszSubKey, REGSAM samDesired)
    {
        return Take([&](HKEY* phkey) {
            return ::RegCreateKeyExW(hkeyParent, pszSubKey, 0, nullptr, 0, samDesired, nullptr, phkey, nullptr);
        });
    }
    void Close() { Reset(); }
    operator HKEY() const { return Get(); }

private:
    // Closes what is held, then holds the key that pfnOpen opens, if it opens one.
    template <typename TOpen>
    LONG Take(TOpen pfnOpen)
    {
        Reset();
        HKEY hkey = nullptr;
        LONG lStatus = pfnOpen(&hkey);
        if (lStatus == ERROR_SUCCESS)
            Reset(hkey);
        return lStatus;
    }
};
