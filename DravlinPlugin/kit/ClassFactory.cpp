#include "kit/ClassFactory.h"
#include "kit/Module.h"

HRESULT STDMETHODCALLTYPE CComClassFactory::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    *ppvObject = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

// The first reference is the module's cache; every other one is a client's and locks the module,
// so that a client holding the factory keeps the DLL loaded for its later CreateInstance.
ULONG STDMETHODCALLTYPE CComClassFactory::AddRef()
{
    ULONG cRef = ++m_dwRef;
    if (cRef > 1)
        g_Module.Lock();
    return cRef;
}

ULONG STDMETHODCALLTYPE CComClassFactory::Release()
{
    ULONG cRef = --m_dwRef;
    if (cRef > 0)
        g_Module.Unlock();
    else
        delete this;
    return cRef;
}

HRESULT STDMETHODCALLTYPE CComClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    return m_pfnCreateInstance(pUnkOuter, riid, ppvObject);
}

HRESULT STDMETHODCALLTYPE CComClassFactory::LockServer(BOOL fLock)
{
    if (fLock)
        g_Module.Lock();
    else
        g_Module.Unlock();
    return S_OK;
}
