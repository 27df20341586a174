#include "kit/Registrar.h"
#include "kit/RegKey.h"
#include "kit/RegistrarScript.h"
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace kit {
namespace {

const HRESULT c_hrBadScript = DISP_E_EXCEPTION;

// The script is ANSI text; it is read up to its end or its first zero byte, converted as the
// narrow registry calls would convert it.
bool WidenScript(LPCSTR pszScript, size_t cchScript, std::wstring& strOut)
{
    size_t cch = 0;
    while (cch < cchScript && pszScript[cch])
        ++cch;
    if (cch == 0)
        return true;
    if (cch > 0x7FFFFFFF)
        return false;
    int cchWide = ::MultiByteToWideChar(CP_ACP, 0, pszScript, static_cast<int>(cch), nullptr, 0);
    if (cchWide <= 0)
        return false;
    strOut.resize(static_cast<size_t>(cchWide));
    return ::MultiByteToWideChar(CP_ACP, 0, pszScript, static_cast<int>(cch), &strOut[0], cchWide) == cchWide;
}

HKEY RootKey(RegistryRoot root)
{
    switch (root) {
    case RegistryRoot::CurrentUser:
        return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
        return HKEY_USERS;
    case RegistryRoot::ClassesRoot:
        break;
    }
    return HKEY_CLASSES_ROOT;
}

LONG WriteValue(HKEY hkey, const RegValue& value)
{
    LPCWSTR pszName = value.strName.empty() ? nullptr : value.strName.c_str();
    if (value.bNumber)
        return ::RegSetValueExW(hkey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.dwNumber),
                                sizeof(value.dwNumber));
    const size_t cbText = (value.strText.size() + 1) * sizeof(wchar_t);
    return ::RegSetValueExW(hkey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.strText.c_str()),
                            static_cast<DWORD>(cbText));
}

LONG IgnoreMissing(LONG lResult)
{
    return lResult == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : lResult;
}

LONG RegisterKey(HKEY hkeyParent, const RegKey& key)
{
    if (key.removal == KeyRemoval::ForceRemove) {
        LONG lResult = IgnoreMissing(::RegDeleteTreeW(hkeyParent, key.strName.c_str()));
        if (lResult != ERROR_SUCCESS)
            return lResult;
    }
    CRegKeyHolder hkey;
    LONG lResult = hkey.Create(hkeyParent, key.strName.c_str(), KEY_READ | KEY_WRITE);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (key.bHasDefault && (lResult = WriteValue(hkey, key.defaultValue)) != ERROR_SUCCESS)
        return lResult;
    for (const RegValue& value : key.values) {
        // cppcheck-suppress useStlAlgorithm ; the loop returns the failing call's status, which any_of would lose
        if ((lResult = WriteValue(hkey, value)) != ERROR_SUCCESS)
            return lResult;
    }
    for (const RegKey& subkey : key.subkeys) {
        // cppcheck-suppress useStlAlgorithm ; the loop returns the failing call's status, which any_of would lose
        if ((lResult = RegisterKey(hkey, subkey)) != ERROR_SUCCESS)
            return lResult;
    }
    return ERROR_SUCCESS;
}

LONG UnregisterKey(HKEY hkeyParent, const RegKey& key)
{
    if (key.removal == KeyRemoval::ForceRemove)
        return IgnoreMissing(::RegDeleteTreeW(hkeyParent, key.strName.c_str()));

    DWORD cSubkeys = 0;
    {
        CRegKeyHolder hkey;
        LONG lResult = hkey.Open(hkeyParent, key.strName.c_str(), KEY_READ | KEY_WRITE);
        if (lResult != ERROR_SUCCESS)
            return IgnoreMissing(lResult);
        for (const RegKey& subkey : key.subkeys) {
            // cppcheck-suppress useStlAlgorithm ; the loop returns the failing call's status, which any_of would lose
            if ((lResult = UnregisterKey(hkey, subkey)) != ERROR_SUCCESS)
                return lResult;
        }
        if (key.removal == KeyRemoval::NoRemove) {
            for (const RegValue& value : key.values) {
                LPCWSTR pszName = value.strName.empty() ? nullptr : value.strName.c_str();
                if ((lResult = IgnoreMissing(::RegDeleteValueW(hkey, pszName))) != ERROR_SUCCESS)
                    return lResult;
            }
            return ERROR_SUCCESS;
        }
        lResult = ::RegQueryInfoKeyW(hkey, nullptr, nullptr, nullptr, &cSubkeys, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
        if (lResult != ERROR_SUCCESS)
            return lResult;
    }
    // A plain key goes only when nothing of others is left beneath it.
    if (cSubkeys != 0)
        return ERROR_SUCCESS;
    return IgnoreMissing(::RegDeleteKeyW(hkeyParent, key.strName.c_str()));
}

} // namespace

HRESULT RunRegistrationScript(LPCSTR pszScript, size_t cchScript, LPCWSTR pszModulePath, BOOL bRegister)
{
    if (!pszScript || !pszModulePath)
        return E_POINTER;
    try {
        std::wstring strWideScript;
        std::vector<RegRoot> roots;
        if (!WidenScript(pszScript, cchScript, strWideScript)
            || !ParseRegistrationScript(strWideScript.data(), strWideScript.size(), pszModulePath, roots))
            return c_hrBadScript;

        for (const RegRoot& root : roots) {
            for (const RegKey& key : root.subkeys) {
                LONG lResult = bRegister ? RegisterKey(RootKey(root.root), key) : UnregisterKey(RootKey(root.root), key);
                if (lResult != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(lResult);
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT RunRegistrationScript(LPCSTR pszScript, size_t cchScript, LPCSTR pszModulePath, BOOL bRegister)
{
    if (!pszScript || !pszModulePath)
        return E_POINTER;
    try {
        std::wstring strModulePath;
        if (!WidenScript(pszModulePath, std::char_traits<char>::length(pszModulePath), strModulePath))
            return E_INVALIDARG;
        return RunRegistrationScript(pszScript, cchScript, strModulePath.c_str(), bRegister);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace kit
