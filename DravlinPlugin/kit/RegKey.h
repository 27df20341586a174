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
        Close();
        HKEY hkey = nullptr;
        LONG lStatus = ::RegOpenKeyExA(hkeyParent, pszSubKey, 0, samDesired, &hkey);
        if (lStatus == ERROR_SUCCESS)
            m_hkey = hkey;
        return lStatus;
    }
    LONG Create(HKEY hkeyParent, LPCSTR pszSubKey, REGSAM samDesired)
    {
        Close();
        HKEY hkey = nullptr;
        LONG lStatus = ::RegCreateKeyExA(hkeyParent, pszSubKey, 0, nullptr, 0, samDesired, nullptr, &hkey,
            nullptr);
        if (lStatus == ERROR_SUCCESS)
            m_hkey = hkey;
        return lStatus;
    }
    LONG Open(HKEY hkeyParent, LPCWSTR pszSubKey, REGSAM samDesired)
    {
        Close();
        HKEY hkey = nullptr;
        LONG lStatus = ::RegOpenKeyExW(hkeyParent, pszSubKey, 0, samDesired, &hkey);
        if (lStatus == ERROR_SUCCESS)
            m_hkey = hkey;
        return lStatus;
    }
    LONG Create(HKEY hkeyParent, LPCWSTR pszSubKey, REGSAM samDesired)
    {
        Close();
        HKEY hkey = nullptr;
        LONG lStatus = ::RegCreateKeyExW(hkeyParent, pszSubKey, 0, nullptr, 0, samDesired, nullptr, &hkey,
            nullptr);
        if (lStatus == ERROR_SUCCESS)
            m_hkey = hkey;
        return lStatus;
    }
    void Close()
    {
        if (m_hkey)
            ::RegCloseKey(m_hkey);
        m_hkey = nullptr;
    }
    operator HKEY() const { return m_hkey; }

private:
    HKEY m_hkey = nullptr;
};
