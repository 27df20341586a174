#include "kit/Registrar.h"
#include "kit/RegKey.h"
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace kit {
namespace {

enum class KeyRemoval { Plain, NoRemove, ForceRemove };

struct RegValue
{
    std::string strName; // empty: the key's default value
    bool bNumber = false;
    std::string strText;
    DWORD dwNumber = 0;
};

struct RegKey
{
    std::string strName;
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
bool ExpandVariables(LPCSTR pszScript, size_t cchScript, LPCSTR pszModulePath, std::string& strOut)
{
    std::string strQuotedPath;
    for (LPCSTR pch = pszModulePath; *pch; ++pch) {
        strQuotedPath += *pch;
        if (*pch == '\'')
            strQuotedPath += '\'';
    }
    for (size_t i = 0; i < cchScript && pszScript[i]; ++i) {
        if (pszScript[i] != '%') {
            strOut += pszScript[i];
            continue;
        }
        size_t iEnd = i + 1;
        while (iEnd < cchScript && pszScript[iEnd] && pszScript[iEnd] != '%')
            ++iEnd;
        if (iEnd >= cchScript || pszScript[iEnd] != '%')
            return false;
        std::string strVar(pszScript + i + 1, iEnd - i - 1);
        if (strVar.empty())
            strOut += '%';
        else if (strVar == "MODULE" || strVar == "MODULE_RAW")
            strOut += strQuotedPath;
        else
            return false;
        i = iEnd;
    }
    return true;
}

struct Token
{
    std::string strText;
    bool bQuoted = false;
};

bool Tokenize(const std::string& strScript, std::vector<Token>& tokens)
{
    size_t i = 0;
    const size_t cch = strScript.size();
    auto isBlank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (i < cch) {
        if (isBlank(strScript[i])) {
            ++i;
            continue;
        }
        Token token;
        if (strScript[i] == '\'') {
            token.bQuoted = true;
            ++i;
            for (;;) {
                if (i >= cch)
                    return false;
                if (strScript[i] == '\'') {
                    if (i + 1 < cch && strScript[i + 1] == '\'') {
                        token.strText += '\'';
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

    bool IsSymbol(const Token* pToken, const char* pszSymbol) const
    {
        return pToken && !pToken->bQuoted && pToken->strText == pszSymbol;
    }
    static bool IsKeyword(const Token& token, const char* pszKeyword)
    {
        return !token.bQuoted && lstrcmpiA(token.strText.c_str(), pszKeyword) == 0;
    }

    static bool RootFromName(const std::string& strName, HKEY& hkey)
    {
        static const struct
        {
            const char* pszName;
            HKEY hkey;
        } c_roots[] = {
            {"HKCR", HKEY_CLASSES_ROOT}, {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {"HKCU", HKEY_CURRENT_USER}, {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {"HKLM", HKEY_LOCAL_MACHINE}, {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
            {"HKU", HKEY_USERS}, {"HKEY_USERS", HKEY_USERS},
        };
        for (const auto& root : c_roots) {
            if (lstrcmpiA(strName.c_str(), root.pszName) == 0) {
                hkey = root.hkey;
                return true;
            }
        }
        return false;
    }

    // "{" entries "}"; values are allowed only inside a key, not directly under a root.
    bool ParseBlock(std::vector<RegKey>& subkeys, std::vector<RegValue>* pValues)
    {
        if (!IsSymbol(Next(), "{"))
            return false;
        for (;;) {
            const Token* pToken = Peek();
            if (!pToken)
                return false;
            if (IsSymbol(pToken, "}")) {
                ++m_iNext;
                return true;
            }
            if (IsKeyword(*pToken, "val")) {
                ++m_iNext;
                if (!pValues)
                    return false;
                RegValue value;
                const Token* pName = Next();
                if (!pName || IsSymbol(pName, "{") || IsSymbol(pName, "}") || IsSymbol(pName, "="))
                    return false;
                value.strName = pName->strText;
                if (!IsSymbol(Next(), "=") || !ParseTypedValue(value))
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
        if (IsKeyword(*pToken, "NoRemove")) {
            key.removal = KeyRemoval::NoRemove;
            pToken = Next();
        } else if (IsKeyword(*pToken, "ForceRemove")) {
            key.removal = KeyRemoval::ForceRemove;
            pToken = Next();
        }
        if (!pToken || pToken->strText.empty() || IsSymbol(pToken, "{") || IsSymbol(pToken, "}")
            || IsSymbol(pToken, "="))
            return false;
        key.strName = pToken->strText;
        if (IsSymbol(Peek(), "=")) {
            ++m_iNext;
            key.bHasDefault = true;
            if (!ParseTypedValue(key.defaultValue))
                return false;
        }
        if (IsSymbol(Peek(), "{"))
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
        if (lstrcmpiA(pType->strText.c_str(), "s") == 0) {
            value.strText = pData->strText;
            return true;
        }
        if (lstrcmpiA(pType->strText.c_str(), "d") != 0 || pData->strText.empty())
            return false;
        const char* pszDigits = pData->strText.c_str();
        char* pszEnd = nullptr;
        unsigned long long ullNumber = 0;
        if (pszDigits[0] == '0' && (pszDigits[1] == 'x' || pszDigits[1] == 'X'))
            ullNumber = std::strtoull(pszDigits + 2, &pszEnd, 16);
        else
            ullNumber = std::strtoull(pszDigits, &pszEnd, 10);
        if (*pszEnd != '\0' || pszEnd == pszDigits || ullNumber > 0xFFFFFFFFull)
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
    LPCSTR pszName = value.strName.empty() ? nullptr : value.strName.c_str();
    if (value.bNumber)
        return ::RegSetValueExA(hkey, pszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.dwNumber),
            sizeof(DWORD));
    return ::RegSetValueExA(hkey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.strText.c_str()),
        static_cast<DWORD>(value.strText.size() + 1));
}

LONG IgnoreMissing(LONG lResult)
{
    return lResult == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : lResult;
}

LONG RegisterKey(HKEY hkeyParent, const RegKey& key)
{
    if (key.removal == KeyRemoval::ForceRemove) {
        LONG lResult = IgnoreMissing(::RegDeleteTreeA(hkeyParent, key.strName.c_str()));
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
        return IgnoreMissing(::RegDeleteTreeA(hkeyParent, key.strName.c_str()));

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
                LPCSTR pszName = value.strName.empty() ? nullptr : value.strName.c_str();
                if ((lResult = IgnoreMissing(::RegDeleteValueA(hkey, pszName))) != ERROR_SUCCESS)
                    return lResult;
            }
            return ERROR_SUCCESS;
        }
        lResult = ::RegQueryInfoKeyA(hkey, nullptr, nullptr, nullptr, &cSubkeys, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr);
        if (lResult != ERROR_SUCCESS)
            return lResult;
    }
    // A plain key goes only when nothing of others is left beneath it.
    if (cSubkeys != 0)
        return ERROR_SUCCESS;
    return IgnoreMissing(::RegDeleteKeyA(hkeyParent, key.strName.c_str()));
}

} // namespace

HRESULT RunRegistrationScript(LPCSTR pszScript, size_t cchScript, LPCSTR pszModulePath, BOOL bRegister)
{
    if (!pszScript || !pszModulePath)
        return E_POINTER;
    try {
        std::string strScript;
        std::vector<Token> tokens;
        std::vector<RegRoot> roots;
        if (!ExpandVariables(pszScript, cchScript, pszModulePath, strScript) || !Tokenize(strScript, tokens)
            || !CParser(tokens).ParseScript(roots))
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

} // namespace kit
