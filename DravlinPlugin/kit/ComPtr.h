#pragma once
// Counted interface pointer: one reference per holder, released on reset and on destruction.
#include <windows.h>
#include <unknwn.h>
#include <memory>

template <class T>
class CComPtr
{
public:
    T* p = nullptr;

    CComPtr() = default;
    // cppcheck-suppress noExplicitConstructor ; a raw interface pointer converts, as with the platform's smart pointer
    CComPtr(T* lp) : p(lp)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* lp)
    {
        if (lp != p) {
            if (lp)
                lp->AddRef();
            T* pOld = p;
            p = lp;
            if (pOld)
                pOld->Release();
        }
        return *this;
    }
    CComPtr& operator=(const CComPtr& other)
    {
        if (this != std::addressof(other))
            *this = other.p;
        return *this;
    }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != std::addressof(other)) {
            Release();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }

    operator T*() const { return p; }
    T* operator->() const { return p; }
    // For out parameters: releases what was held, then hands out the empty slot. The platform's
    // smart pointer has operator& for this, which keeps (and asserts on) a held reference; here
    // taking the address is an error, so that no caller relies on either behaviour unawares.
    T** ReleaseAndGetAddressOf()
    {
        Release();
        return &p;
    }
    T** operator&() = delete;
    bool operator!() const { return p == nullptr; }

    void Release()
    {
        T* pOld = p;
        p = nullptr;
        if (pOld)
            pOld->Release();
    }
    void Attach(T* lp)
    {
        if (p != lp)
            Release();
        p = lp;
    }
    T* Detach()
    {
        T* pOld = p;
        p = nullptr;
        return pOld;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        if (!p)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
};
