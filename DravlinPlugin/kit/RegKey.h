#pragma once
#include <windows.h>

// Owns one open registry key; closed when the holder goes.
class CRegKeyHolder
{
public:
    CRegKeyHolder() = default;
    CRegKeyHolder(const CRegKeyHolder&) = delete;
    CRegKeyHolder& operator=(const CRegKeyHolder&) = delete;
    ~CRegKeyHolder() { Close(); }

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
    void Close()
    {
        if (m_hkey)
            ::RegCloseKey(m_hkey);
        m_hkey = nullptr;
    }
    operator HKEY() const { return m_hkey; }

private:
    // Closes what is held, then holds the key that pfnOpen opens, if it opens one.
    template <typename TOpen>
    LONG Take(TOpen pfnOpen)
    {
        Close();
        HKEY hkey = nullptr;
        LONG lStatus = pfnOpen(&hkey);
        if (lStatus == ERROR_SUCCESS)
            m_hkey = hkey;
        return lStatus;
    }

    HKEY m_hkey = nullptr;
};
