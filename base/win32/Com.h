#pragma once
// COM references, strings and variants outside the DLL, and the apartment of a thread.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include "win32/Holder.h"

template <class I>
struct ComTraits : NullEmptyTraits<I*>
{
    static void Free(I* p) { p->Release(); }
};

// Holds one counted reference; a raw pointer given to it is adopted, not AddRef'd.
template <class I>
class CComRef : public CHolder<ComTraits<I>>
{
public:
    using CHolder<ComTraits<I>>::CHolder;

    I* operator->() const { return this->Get(); }
    void** OutVoid() { return reinterpret_cast<void**>(this->Out()); }

    // A second reference, to the interface U of the same object.
    template <class U>
    HRESULT QueryAs(CComRef<U>* pOut) const
    {
        if (!this->Get())
            return E_POINTER;
        return this->Get()->QueryInterface(__uuidof(U), pOut->OutVoid());
    }
};

struct BstrTraits : NullEmptyTraits<BSTR>
{
    static void Free(BSTR bstr) { SysFreeString(bstr); }
};
using CBstr = CHolder<BstrTraits>;

// A copy of the text in a new BSTR (null text gives an empty holder).
inline CBstr AllocBstr(const wchar_t* psz) { return CBstr(psz ? SysAllocString(psz) : nullptr); }

// A VARIANT cleared at scope end and before each reuse as an out parameter.
class CVariant
{
public:
    CVariant() { VariantInit(&m_var); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
    ~CVariant() { VariantClear(&m_var); }

    VARIANT* Out()
    {
        VariantClear(&m_var);
        return &m_var;
    }
    const VARIANT& Get() const { return m_var; }

private:
    VARIANT m_var;
};

// CoInitializeEx for the scope, balanced by CoUninitialize when it succeeded (S_FALSE included).
class CComApartment
{
public:
    explicit CComApartment(DWORD dwModel = COINIT_APARTMENTTHREADED) : m_hr(CoInitializeEx(nullptr, dwModel)) {}
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;
    ~CComApartment()
    {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};
