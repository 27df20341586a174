#include "kit/RegistrarScript.h"

#include <cwchar>
#include <utility>

namespace kit {
namespace {

// The script's words are ASCII; other letters compare as they are.
bool EqualsIgnoringCase(const std::wstring& str, const wchar_t* psz)
{
    auto lower = [](wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch; };
    size_t i = 0;
    for (; i < str.size() && psz[i]; ++i) {
        if (lower(str[i]) != lower(psz[i]))
            return false;
    }
    return i == str.size() && !psz[i];
}

// Variables are replaced before parsing; "%%" stands for one percent sign.
bool ExpandVariables(const std::wstring& strScript, const wchar_t* pszModulePath, std::wstring& strOut)
{
    std::wstring strQuotedPath;
    for (const wchar_t* pch = pszModulePath; *pch; ++pch) {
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
            RegRoot root;
            const Token* pToken = Next();
            if (!pToken || pToken->bQuoted || !RootFromName(pToken->strText, root.root))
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

    bool IsSymbol(const Token* pToken, const wchar_t* pszSymbol) const
    {
        return pToken && !pToken->bQuoted && pToken->strText == pszSymbol;
    }
    static bool IsKeyword(const Token& token, const wchar_t* pszKeyword)
    {
        return !token.bQuoted && EqualsIgnoringCase(token.strText, pszKeyword);
    }

    static bool RootFromName(const std::wstring& strName, RegistryRoot& root)
    {
        static const struct
        {
            const wchar_t* pszName;
            RegistryRoot root;
        } c_roots[] = {
            {L"HKCR", RegistryRoot::ClassesRoot},
            {L"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
            {L"HKCU", RegistryRoot::CurrentUser},
            {L"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
            {L"HKLM", RegistryRoot::LocalMachine},
            {L"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
            {L"HKU", RegistryRoot::Users},
            {L"HKEY_USERS", RegistryRoot::Users},
        };
        for (const auto& candidate : c_roots) {
            // cppcheck-suppress useStlAlgorithm ; the loop gives the root it found, which any_of would not
            if (EqualsIgnoringCase(strName, candidate.pszName)) {
                root = candidate.root;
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
        if (EqualsIgnoringCase(pType->strText, L"s")) {
            value.strText = pData->strText;
            return true;
        }
        if (!EqualsIgnoringCase(pType->strText, L"d") || pData->strText.empty())
            return false;
        const wchar_t* pszDigits = pData->strText.c_str();
        wchar_t* pszEnd = nullptr;
        unsigned long long ullNumber = 0;
        if (pszDigits[0] == L'0' && (pszDigits[1] == L'x' || pszDigits[1] == L'X'))
            ullNumber = std::wcstoull(pszDigits + 2, &pszEnd, 16);
        else
            ullNumber = std::wcstoull(pszDigits, &pszEnd, 10);
        if (*pszEnd != L'\0' || pszEnd == pszDigits || ullNumber > 0xFFFFFFFFull)
            return false;
        value.bNumber = true;
        value.dwNumber = static_cast<uint32_t>(ullNumber);
        return true;
    }

    const std::vector<Token>& m_tokens;
    size_t m_iNext = 0;
};

} // namespace

bool ParseRegistrationScript(const wchar_t* pchScript, size_t cchScript, const wchar_t* pszModulePath,
                             std::vector<RegRoot>& roots)
{
    std::wstring strScript;
    std::vector<Token> tokens;
    std::vector<RegRoot> parsed;
    if (!ExpandVariables(std::wstring(pchScript, cchScript), pszModulePath, strScript) || !Tokenize(strScript, tokens)
        || !CParser(tokens).ParseScript(parsed))
        return false;
    roots = std::move(parsed);
    return true;
}

} // namespace kit
