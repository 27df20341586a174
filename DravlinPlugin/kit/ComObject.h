#pragma once
// Object root, interface map, and the standalone and aggregated object wrappers.
#include <windows.h>
#include <unknwn.h>
#include <new>
#include "Module.h"

// Apartment objects only: the count is a plain integer touched by one thread.
class CComSingleThreadModel
{
public:
    static ULONG Increment(ULONG* p) { return ++*p; }
    static ULONG Decrement(ULONG* p) { return --*p; }
};

struct ComMapEntry
{
    const IID* piid;    // null ends the map
    DWORD_PTR dwOffset; // from the object's start to that interface's vtable pointer
};

template <class ThreadModel>
class CComObjectRootEx
{
public:
    CComObjectRootEx() = default;
    CComObjectRootEx(const CComObjectRootEx&) = delete;
    CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppvObject)
    {
        return m_pOuterUnknown->QueryInterface(iid, ppvObject);
    }

    void SetOuterUnknown(IUnknown* pUnkOuter) { m_pOuterUnknown = pUnkOuter; }

    // IUnknown is answered through the first entry of the map: that face is the object's identity.
    static HRESULT InternalQueryInterface(void* pThis, const ComMapEntry* pEntries, REFIID iid, void** ppvObject)
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (iid == IID_IUnknown) {
            auto pUnk = reinterpret_cast<IUnknown*>(static_cast<BYTE*>(pThis) + pEntries->dwOffset);
            pUnk->AddRef();
            *ppvObject = pUnk;
            return S_OK;
        }
        for (; pEntries->piid; ++pEntries) {
            if (*pEntries->piid == iid) {
                auto pUnk = reinterpret_cast<IUnknown*>(static_cast<BYTE*>(pThis) + pEntries->dwOffset);
                pUnk->AddRef();
                *ppvObject = pUnk;
                return S_OK;
            }
        }
        return E_NOINTERFACE;
    }

protected:
    ULONG m_dwRef = 0;
    IUnknown* m_pOuterUnknown = nullptr; // not counted: an aggregated object must not keep its outer alive
};

#define KIT_INTERFACE_OFFSET(theClass, itf) \
    (reinterpret_cast<DWORD_PTR>(static_cast<itf*>(reinterpret_cast<theClass*>(8))) - 8) // NOLINT(bugprone-macro-parentheses): type arguments of casts cannot take parentheses

// clang-format off: the macros are laid out as the code they expand into
#define BEGIN_COM_MAP(theClass)                                             \
public:                                                                     \
    typedef theClass _ComMapClass;                                          \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject)           \
    {                                                                       \
        return InternalQueryInterface(this, _GetEntries(), iid, ppvObject); \
    }                                                                       \
    static const ComMapEntry* _GetEntries()                                 \
    {                                                                       \
        static const ComMapEntry entries[] = {

#define COM_INTERFACE_ENTRY(itf) {&__uuidof(itf), KIT_INTERFACE_OFFSET(_ComMapClass, itf)},

#define END_COM_MAP()                                       \
    {                                                       \
        nullptr, 0                                          \
    }                                                       \
    }                                                       \
    ;                                                       \
    return entries;                                         \
    }                                                       \
    virtual ULONG STDMETHODCALLTYPE AddRef() override = 0;  \
    virtual ULONG STDMETHODCALLTYPE Release() override = 0; \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override = 0;
// clang-format on

// Standalone object: its own count, its own identity. Each live one holds a module lock.
template <class Base>
class CComObject final : public Base
{
public:
    CComObject() { g_Module.Lock(); }
    ~CComObject() { g_Module.Unlock(); }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG cRef = this->InternalRelease();
        if (cRef == 0) {
            this->m_dwRef = 1; // guards against re-entry while FinalRelease drops its references
            this->FinalRelease();
            delete this;
        }
        return cRef;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override
    {
        return this->_InternalQueryInterface(iid, ppvObject);
    }
};

// The inner part of an aggregated object: every IUnknown call goes to the outer object.
template <class Base>
class CComContainedObject : public Base
{
public:
    explicit CComContainedObject(IUnknown* pUnkOuter) { this->SetOuterUnknown(pUnkOuter); }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->OuterAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->OuterRelease(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override
    {
        return this->OuterQueryInterface(iid, ppvObject);
    }
};

// Aggregated object: this is the non-delegating unknown that the outer object holds.
template <class Contained>
class CComAggObject : public IUnknown
{
public:
    explicit CComAggObject(IUnknown* pUnkOuter) : m_contained(pUnkOuter) { g_Module.Lock(); }
    virtual ~CComAggObject() { g_Module.Unlock(); }
    CComAggObject(const CComAggObject&) = delete;
    CComAggObject& operator=(const CComAggObject&) = delete;

    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_dwRef; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG cRef = --m_dwRef;
        if (cRef == 0) {
            m_dwRef = 1;
            m_contained.FinalRelease();
            delete this;
        }
        return cRef;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppvObject) override
    {
        if (!ppvObject)
            return E_POINTER;
        *ppvObject = nullptr;
        if (iid == IID_IUnknown) {
            *ppvObject = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppvObject);
    }

private:
    ULONG m_dwRef = 0;
    CComContainedObject<Contained> m_contained;
};

// Makes an object in the form the caller asks for: standalone without an outer unknown,
// aggregated with one (and then only IUnknown may be asked for, as aggregation requires).
template <class T>
class CComCreator
{
public:
    static HRESULT WINAPI CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (pUnkOuter && riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        try {
            if (pUnkOuter)
                return Finish(new (std::nothrow) CComAggObject<T>(pUnkOuter), riid, ppv);
            return Finish(new (std::nothrow) CComObject<T>(), riid, ppv);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

private:
    template <class TObject>
    static HRESULT Finish(TObject* pObject, REFIID riid, void** ppv)
    {
        if (!pObject)
            return E_OUTOFMEMORY;
        // Held at one while FinalConstruct runs, so that a reference taken and dropped there does not
        // destroy the object.
        pObject->AddRef();
        HRESULT hr = pObject->FinalConstruct();
        if (SUCCEEDED(hr))
            hr = pObject->QueryInterface(riid, ppv);
        pObject->Release();
        return hr;
    }
};

template <class T, const CLSID* pclsid>
class CComCoClass
{
public:
    static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
    static HRESULT WINAPI CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
    {
        return CComCreator<T>::CreateInstance(pUnkOuter, riid, ppv);
    }
};

#define DECLARE_REGISTRY_RESOURCEID(id)                              \
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister)             \
    {                                                                \
        return g_Module.UpdateRegistryFromResource((id), bRegister); \
    }
