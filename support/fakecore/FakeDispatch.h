#pragma once
// Shared plumbing of the fake player objects: a plain reference count that
// never deletes (the test owns each fake, the count shows what the code under
// test still holds) and IDispatch slots that nobody in the plug-in calls.
#include <windows.h>
#include <oaidl.h>

#include <string>

enum class FakeAnswer {
    Value,   // S_OK and the configured value
    Empty,   // pointer getters: S_OK with null; double getters: S_FALSE, out not written
    Failure, // hrFailure is returned, out not written
};

template <class TInterface>
class CFakeDispatch : public TInterface
{
public:
    CFakeDispatch() = default;
    CFakeDispatch(const CFakeDispatch&) = delete;
    CFakeDispatch& operator=(const CFakeDispatch&) = delete;
    virtual ~CFakeDispatch() = default;

    LONG RefCount() const { return m_cRef; }

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_cRef); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--m_cRef); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    // Answers IUnknown, IDispatch and TInterface; others are added by the caller.
    HRESULT QueryOwn(REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != __uuidof(TInterface))
            return E_NOINTERFACE;
        *ppv = static_cast<TInterface*>(this);
        AddRef();
        return S_OK;
    }

    LONG m_cRef = 0;
};

// Writes a configured answer into a pointer out parameter.
template <class TOut, class TValue>
HRESULT FakeAnswerPointer(FakeAnswer answer, HRESULT hrFailure, TValue* pValue, TOut** ppOut)
{
    if (!ppOut)
        return E_POINTER;
    if (answer == FakeAnswer::Failure)
        return hrFailure;
    *ppOut = nullptr;
    if (answer == FakeAnswer::Empty || !pValue)
        return S_OK;
    pValue->AddRef();
    *ppOut = pValue;
    return S_OK;
}

// The string is cchValue characters at pchValue. Empty: S_OK with a null BSTR; a failed copy: E_OUTOFMEMORY.
inline HRESULT FakeAnswerString(FakeAnswer answer, HRESULT hrFailure, const wchar_t* pchValue, UINT cchValue,
                                BSTR* pbstrOut)
{
    if (!pbstrOut)
        return E_POINTER;
    if (answer == FakeAnswer::Failure)
        return hrFailure;
    *pbstrOut = nullptr;
    if (answer == FakeAnswer::Empty)
        return S_OK;
    *pbstrOut = SysAllocStringLen(pchValue, cchValue);
    return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT FakeAnswerDouble(FakeAnswer answer, HRESULT hrFailure, double dValue, double* pdOut)
{
    if (!pdOut)
        return E_POINTER;
    if (answer == FakeAnswer::Failure)
        return hrFailure;
    if (answer == FakeAnswer::Empty)
        return S_FALSE;
    *pdOut = dValue;
    return S_OK;
}

inline HRESULT FakeAnswerInto(FakeAnswer answer, HRESULT hrFailure, const std::wstring& strValue, BSTR* pbstrOut)
{
    return FakeAnswerString(answer, hrFailure, strValue.data(), static_cast<UINT>(strValue.size()), pbstrOut);
}
inline HRESULT FakeAnswerInto(FakeAnswer answer, HRESULT hrFailure, double dValue, double* pdOut)
{
    return FakeAnswerDouble(answer, hrFailure, dValue, pdOut);
}
template <class TOut, class TValue>
HRESULT FakeAnswerInto(FakeAnswer answer, HRESULT hrFailure, TValue* pValue, TOut** ppOut)
{
    return FakeAnswerPointer(answer, hrFailure, pValue, ppOut);
}

// One getter of a fake: the value it answers, how it answers, the code of a failure and how often
// it was called.
template <class T>
struct CFakeGetter
{
    T value{};
    FakeAnswer answer = FakeAnswer::Value;
    HRESULT hrFailure = E_FAIL;
    int cCalls = 0;

    template <class TOut>
    HRESULT Answer(TOut* pOut)
    {
        ++cCalls;
        return FakeAnswerInto(answer, hrFailure, value, pOut);
    }
};
