#pragma once
// Scoped wide/ANSI conversions. A failed conversion or allocation yields null, never an exception.
#include <windows.h>
#include <new>

class CW2A
{
public:
    explicit CW2A(LPCWSTR psz, UINT cp = CP_THREAD_ACP)
    {
        if (!psz)
            return;
        // Two bytes per wide character covers every double-byte code page.
        size_t cch = static_cast<size_t>(lstrlenW(psz)) + 1;
        size_t cb = cch * 2 + 1;
        if (cb > 0x7FFFFFFF)
            return;
        m_psz = new (std::nothrow) char[cb];
        if (!m_psz)
            return;
        if (::WideCharToMultiByte(cp, 0, psz, static_cast<int>(cch), m_psz, static_cast<int>(cb), nullptr,
                nullptr) == 0) {
            delete[] m_psz;
            m_psz = nullptr;
        }
    }
    CW2A(const CW2A&) = delete;
    CW2A& operator=(const CW2A&) = delete;
    ~CW2A() { delete[] m_psz; }

    operator LPSTR() const { return m_psz; }

private:
    LPSTR m_psz = nullptr;
};

class CA2W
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
    CA2W(const CA2W&) = delete;
    CA2W& operator=(const CA2W&) = delete;
    ~CA2W() { delete[] m_psz; }

    operator LPWSTR() const { return m_psz; }

private:
    LPWSTR m_psz = nullptr;
};
