#pragma once
// Owning BSTR holder. Allocation failures are reported, never thrown: these strings are used
// inside window procedures and COM methods.
#include <windows.h>
#include <oleauto.h>
#include <memory>

class CComBSTR
{
public:
    BSTR m_str = nullptr;

    CComBSTR() = default;
    explicit CComBSTR(LPCOLESTR psz) : m_str(psz ? ::SysAllocString(psz) : nullptr) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(other.m_str) { other.m_str = nullptr; }
    ~CComBSTR() { ::SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other)
    {
        if (this != std::addressof(other)) {
            BSTR bstrCopy = other.Copy();
            if (bstrCopy || !other.m_str) {
                ::SysFreeString(m_str);
                m_str = bstrCopy;
            }
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept
    {
        if (this != std::addressof(other)) {
            ::SysFreeString(m_str);
            m_str = other.m_str;
            other.m_str = nullptr;
        }
        return *this;
    }

    unsigned Length() const { return ::SysStringLen(m_str); }
    operator BSTR() const { return m_str; }
    // For out parameters: frees what was held (a callee overwrites it unread), then hands out the
    // empty slot. Taking the address is an error, as for CComPtr.
    BSTR* ReleaseAndGetAddressOf()
    {
        Empty();
        return &m_str;
    }
    BSTR* operator&() = delete;
    bool operator!() const { return m_str == nullptr; }

    BSTR Copy() const
    {
        return m_str ? ::SysAllocStringLen(m_str, ::SysStringLen(m_str)) : nullptr;
    }

    HRESULT Append(LPCOLESTR psz)
    {
        if (!psz)
            return S_OK;
        return AppendChars(psz, static_cast<UINT>(lstrlenW(psz)));
    }
    HRESULT Append(const CComBSTR& other) { return AppendBSTR(other.m_str); }
    HRESULT AppendBSTR(BSTR bstr)
    {
        if (!bstr)
            return S_OK;
        return AppendChars(bstr, ::SysStringLen(bstr));
    }
    HRESULT AppendA(LPCSTR psz, UINT cp = CP_THREAD_ACP)
    {
        if (!psz)
            return S_OK;
        int cch = ::MultiByteToWideChar(cp, 0, psz, -1, nullptr, 0);
        if (cch <= 0)
            return HRESULT_FROM_WIN32(::GetLastError());
        BSTR bstrWide = ::SysAllocStringLen(nullptr, static_cast<UINT>(cch - 1));
        if (!bstrWide)
            return E_OUTOFMEMORY;
        ::MultiByteToWideChar(cp, 0, psz, -1, bstrWide, cch);
        HRESULT hr = AppendChars(bstrWide, static_cast<UINT>(cch - 1));
        ::SysFreeString(bstrWide);
        return hr;
    }

    void Empty()
    {
        ::SysFreeString(m_str);
        m_str = nullptr;
    }
    BSTR Detach()
    {
        BSTR bstr = m_str;
        m_str = nullptr;
        return bstr;
    }
    void Attach(BSTR bstr)
    {
        if (m_str != bstr) {
            ::SysFreeString(m_str);
            m_str = bstr;
        }
    }

private:
    HRESULT AppendChars(const OLECHAR* pch, UINT cch)
    {
        if (cch == 0 && m_str)
            return S_OK;
        UINT cchOld = Length();
        BSTR bstrNew = ::SysAllocStringLen(nullptr, cchOld + cch);
        if (!bstrNew)
            return E_OUTOFMEMORY;
        if (cchOld)
            CopyMemory(bstrNew, m_str, cchOld * sizeof(OLECHAR)); // NOLINT(clang-analyzer-unix.cstring.NullArg): pch is null only with cch 0: every caller passes a string it has checked
        if (cch)
            CopyMemory(bstrNew + cchOld, pch, cch * sizeof(OLECHAR));
        bstrNew[cchOld + cch] = 0;
        ::SysFreeString(m_str);
        m_str = bstrNew;
        return S_OK;
    }
};
