#pragma once
// Scoped wide/ANSI conversions. A failed conversion or allocation yields null, never an exception.
#include <windows.h>
#include <cstring>
#include <cwchar>
#include <new>

namespace ConvertDetail {

// These code pages refuse WC_NO_BEST_FIT_CHARS and the used-default flag (the call fails);
// for them the round trip alone tells whether the text came through as itself.
inline bool RefusesBestFitFlags(UINT cp)
{
    return cp == CP_UTF7 || cp == CP_UTF8 || cp == CP_SYMBOL || cp == 54936 || (cp >= 50220 && cp <= 50229) || (cp >= 57002 && cp <= 57011);
}

// CP_ACP, CP_THREAD_ACP and the like as the number they stand for right now.
inline UINT ResolveCodePage(UINT cp)
{
    CPINFOEXW info;
    return ::GetCPInfoExW(cp, 0, &info) ? info.CodePage : cp;
}

// Owns the converted text, null when there is none.
template <typename TChar>
class CConvertedText
{
public:
    CConvertedText(const CConvertedText&) = delete;
    CConvertedText& operator=(const CConvertedText&) = delete;
    ~CConvertedText() { delete[] m_psz; }

    operator TChar*() const { return m_psz; }

protected:
    CConvertedText() = default;

    TChar* m_psz = nullptr;
};

} // namespace ConvertDetail

// Exact conversion or none: a character that the code page cannot hold as itself makes the
// whole result null. It is never replaced by a look-alike (a fullwidth quotation mark by '"')
// or by the default character, and the bytes always convert back to the original text. (The
// platform's CW2AExact converts lossily instead; the kit has no lossy conversion to narrow text.)
class CW2AExact : public ConvertDetail::CConvertedText<CHAR>
{
public:
    explicit CW2AExact(LPCWSTR psz, UINT cp = CP_THREAD_ACP)
    {
        if (!psz)
            return;
        cp = ConvertDetail::ResolveCodePage(cp);
        int cch = lstrlenW(psz);
        if (cch < 0 || cch > 0x3FFFFFFE)
            return;
        ++cch; // the terminator comes along
        DWORD dwFlags = WC_NO_BEST_FIT_CHARS;
        BOOL bUsedDefault = FALSE;
        LPBOOL pbUsedDefault = &bUsedDefault;
        if (ConvertDetail::RefusesBestFitFlags(cp)) {
            dwFlags = 0;
            pbUsedDefault = nullptr;
        }
        int cb = ::WideCharToMultiByte(cp, dwFlags, psz, cch, nullptr, 0, nullptr, pbUsedDefault);
        if (cb <= 0 || bUsedDefault)
            return;
        LPSTR pszNarrow = new (std::nothrow) char[static_cast<size_t>(cb)];
        if (!pszNarrow)
            return;
        if (::WideCharToMultiByte(cp, dwFlags, psz, cch, pszNarrow, cb, nullptr, pbUsedDefault) != cb || bUsedDefault || !ReadsBackAs(cp, pszNarrow, cb, psz, cch)) {
            delete[] pszNarrow;
            return;
        }
        m_psz = pszNarrow;
    }

private:
    static bool ReadsBackAs(UINT cp, LPCSTR psz, int cb, LPCWSTR pszWide, int cch)
    {
        if (::MultiByteToWideChar(cp, 0, psz, cb, nullptr, 0) != cch)
            return false;
        LPWSTR pszBack = new (std::nothrow) WCHAR[static_cast<size_t>(cch)];
        if (!pszBack)
            return false;
        bool bSame = ::MultiByteToWideChar(cp, 0, psz, cb, pszBack, cch) == cch && std::memcmp(pszBack, pszWide, static_cast<size_t>(cch) * sizeof(WCHAR)) == 0;
        delete[] pszBack;
        return bSame;
    }
};

class CA2W : public ConvertDetail::CConvertedText<WCHAR>
{
public:
    explicit CA2W(LPCSTR psz, UINT cp = CP_THREAD_ACP)
    {
        if (!psz)
            return;
        int cch = ::MultiByteToWideChar(cp, 0, psz, -1, nullptr, 0);
        if (cch <= 0)
            return;
        m_psz = new (std::nothrow) WCHAR[static_cast<size_t>(cch)];
        if (!m_psz)
            return;
        if (::MultiByteToWideChar(cp, 0, psz, -1, m_psz, cch) == 0) {
            delete[] m_psz;
            m_psz = nullptr;
        }
    }
};

// Whether narrow text reads back in the code page cp as the wide text (null counts as empty): a
// system call that reads the text in cp sees what was meant only then.
inline bool ReadsBackAs(LPCSTR psz, LPCWSTR pszWide, UINT cp)
{
    CA2W pszSeen(psz, cp);
    return pszSeen && std::wcscmp(pszSeen, pszWide ? pszWide : L"") == 0;
}
