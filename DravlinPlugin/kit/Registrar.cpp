#include "kit/Registrar.h"
#include "kit/RegKey.h"
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace kit {
namespace {

enum class KeyRemoval { Plain,
                        NoRemove,
                        ForceRemove };

struct RegValue
{
    std::wstring strName; // empty: the key's default value
    bool bNumber = false;
    std::wstring strText;
    DWORD dwNumber = 0;
};

struct RegKey
{
    std::wstring strName;
    KeyRemoval removal = KeyRemoval::Plain;
    bool bHasDefault = false;
    RegValue defaultValue;
    std::vector<RegValue> values;
    std::vector<RegKey> subkeys;
};

struct RegRoot
{
    HKEY hkey;
    std::vector<RegKey> subkeys;
};

const HRESULT c_hrBadScript = DISP_E_EXCEPTION;

// Variables are replaced before parsing; "%%" stands for one percent sign.
bool ExpandVariables(const std::wstring& strScript, LPCWSTR pszModulePath, std::wstring& strOut)
{
    std::wstring strQuotedPath;
    for (LPCWSTR pch = pszModulePath; *pch; ++pch) {
        strQuotedPath += *pch;
        if (*pch == L'\'')
            strQuotedPath += L'\'';
    }
    const size_t cchScript = strScript.size();
    for (size_t i = 0; i < cchScript; ++i) {
        if (strScript[i] != L'%') {
            strOut += strScript[i];
            continue;
        }
        size_t iEnd = strScript.find(L'%', i + 1);
        if (iEnd == std::wstring::npos)
            return false;
        std::wstring strVar = strScript.substr(i + 1, iEnd - i - 1);
        if (strVar.empty())
            strOut += L'%';
        else if (strVar == L"MODULE" || strVar == L"MODULE_RAW")
            strOut += strQuotedPath;
        else
            return false;
        i = iEnd;
    }
    return true;
}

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

struct Token
{
    std::wstring strText;
    bool bQuoted = false;
};

bool Tokenize(const std::wstring& strScript, std::vector<Token>& tokens)
{
    size_t i = 0;
    const size_t cch = strScript.size();
    auto isBlank = [](wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n'; };
    while (i < cch) {
        if (isBlank(strScript[i])) {
            ++i;
            continue;
        }
        Token token;
        if (strScript[i] == L'\'') {
            token.bQuoted = true;
            ++i;
            for (;;) {
                if (i >= cch)
                    return false;
                if (strScript[i] == L'\'') {
                    if (i + 1 < cch && strScript[i + 1] == L'\'') {
                        token.strText += L'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.strText += strScript[i++];
            }
        } else {
            while (i < cch && !isBlank(strScript[i]))
                token.strText += strScript[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

class CParser
{
public:
    explicit CParser(const std::vector<Token>& tokens) : m_tokens(tokens) {}

    bool ParseScript(std::vector<RegRoot>& roots)
    {
        while (m_iNext < m_tokens.size()) {
            RegRoot root = {};
            const Token* pToken = Next();
            if (!pToken || pToken->bQuoted || !RootFromName(pToken->strText, root.hkey))
                return false;
            if (!ParseBlock(root.subkeys, nullptr))
                return false;
            roots.push_back(std::move(root));
        }
        return true;
    }

private:
    const Token* Next() { return m_iNext < m_tokens.size() ? &m_tokens[m_iNext++] : nullptr; }
    const Token* Peek() const { return m_iNext < m_tokens.size() ? &m_tokens[m_iNext] : nullptr; }

    bool IsSymbol(const Token* pToken, LPCWSTR pszSymbol) const
    {
        return pToken && !pToken->bQuoted && pToken->strText == pszSymbol;
    }
    static bool IsKeyword(const Token& token, LPCWSTR pszKeyword)
    {
        return !token.bQuoted && lstrcmpiW(token.strText.c_str(), pszKeyword) == 0;
    }

    static bool RootFromName(const std::wstring& strName, HKEY& hkey)
    {
        static const struct
        {
            LPCWSTR pszName;
            HKEY hkey;
        } c_roots[] = {
            {L"HKCR", HKEY_CLASSES_ROOT},
            {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {L"HKCU", HKEY_CURRENT_USER},
            {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {L"HKLM", HKEY_LOCAL_MACHINE},
            {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {L"HKU", HKEY_USERS},
            {L"HKEY_USERS", HKEY_USERS},
        };
        for (const auto& root : c_roots) {
            if (lstrcmpiW(strName.c_str(), root.pszName) == 0) {
                hkey = root.hkey;
                return true;
            }
        }
        return false;
    }

    // "{" entries "}"; values are allowed only inside a key, not directly under a root.
    bool ParseBlock(std::vector<RegKey>& subkeys, std::vector<RegValue>* pValues)
    {
        if (!IsSymbol(Next(), L"{"))
            return false;
        for (;;) {
            const Token* pToken = Peek();
            if (!pToken)
                return false;
            if (IsSymbol(pToken, L"}")) {
                ++m_iNext;
                return true;
            }
            if (IsKeyword(*pToken, L"val")) {
                ++m_iNext;
                if (!pValues)
                    return false;
                RegValue value;
                const Token* pName = Next();
                if (!pName || IsSymbol(pName, L"{") || IsSymbol(pName, L"}") || IsSymbol(pName, L"="))
                    return false;
                value.strName = pName->strText;
                if (!IsSymbol(Next(), L"=") || !ParseTypedValue(value))
                    return false;
                pValues->push_back(std::move(value));
                continue;
            }
            RegKey key;
            if (!ParseKey(key))
                return false;
            subkeys.push_back(std::move(key));
        }
    }

    bool ParseKey(RegKey& key)
    {
        const Token* pToken = Next();
        if (IsKeyword(*pToken, L"NoRemove")) {
            key.removal = KeyRemoval::NoRemove;
            pToken = Next();
        } else if (IsKeyword(*pToken, L"ForceRemove")) {
            key.removal = KeyRemoval::ForceRemove;
            pToken = Next();
        }
        if (!pToken || pToken->strText.empty() || IsSymbol(pToken, L"{") || IsSymbol(pToken, L"}")
            || IsSymbol(pToken, L"="))
            return false;
        key.strName = pToken->strText;
        if (IsSymbol(Peek(), L"=")) {
            ++m_iNext;
            key.bHasDefault = true;
            if (!ParseTypedValue(key.defaultValue))
                return false;
        }
        if (IsSymbol(Peek(), L"{"))
            return ParseBlock(key.subkeys, &key.values);
        return true;
    }

    // s 'text' or d 'number'
    bool ParseTypedValue(RegValue& value)
    {
        const Token* pType = Next();
        const Token* pData = Next();
        if (!pType || pType->bQuoted || !pData || !pData->bQuoted)
            return false;
        if (lstrcmpiW(pType->strText.c_str(), L"s") == 0) {
            value.strText = pData->strText;
            return true;
        }
        if (lstrcmpiW(pType->strText.c_str(), L"d") != 0 || pData->strText.empty())
            return false;
        LPCWSTR pszDigits = pData->strText.c_str();
        wchar_t* pszEnd = nullptr;
        unsigned long long ullNumber = 0;
        if (pszDigits[0] == L'0' && (pszDigits[1] == L'x' || pszDigits[1] == L'X'))
            ullNumber = std::wcstoull(pszDigits + 2, &pszEnd, 16);
        else
            ullNumber = std::wcstoull(pszDigits, &pszEnd, 10);
        if (*pszEnd != L'\0' || pszEnd == pszDigits || ullNumber > 0xFFFFFFFFull)
            return false;
        value.bNumber = true;
        value.dwNumber = static_cast<DWORD>(ullNumber);
        return true;
    }

    const std::vector<Token>& m_tokens;
    size_t m_iNext = 0;
};

LONG WriteValue(HKEY hkey, const RegValue& value)
{
    LPCWSTR pszName = value.strName.empty() ? nullptr : value.strName.c_str();
    if (value.bNumber)
        return ::RegSetValueExW(hkey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.dwNumber),
                                sizeof(DWORD));
    return ::RegSetValueExW(hkey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.strText.c_str()),
                            static_cast<DWORD>((value.strText.size() + 1) * sizeof(wchar_t)));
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
        if ((lResult = WriteValue(hkey, value)) != ERROR_SUCCESS)
            return lResult;
    }
    for (const RegKey& subkey : key.subkeys) {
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
        std::wstring strScript;
        std::vector<Token> tokens;
        std::vector<RegRoot> roots;
        if (!WidenScript(pszScript, cchScript, strWideScript) || !ExpandVariables(strWideScript, pszModulePath, strScript)
            || !Tokenize(strScript, tokens) || !CParser(tokens).ParseScript(roots))
            return c_hrBadScript;

        for (const RegRoot& root : roots) {
            for (const RegKey& key : root.subkeys) {
                LONG lResult = bRegister ? RegisterKey(root.hkey, key) : UnregisterKey(root.hkey, key);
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
