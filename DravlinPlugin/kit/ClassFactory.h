#pragma once
// The one generic class factory: it makes instances through the creator of its object map entry,
// which caches it. The entry holds the first reference; the references clients hold count as
// locks on the module.
#include <windows.h>
#include <unknwn.h>

class CComClassFactory : public IClassFactory
{
public:
    typedef HRESULT(WINAPI* PFNCREATEINSTANCE)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

    explicit CComClassFactory(PFNCREATEINSTANCE pfnCreateInstance) : m_pfnCreateInstance(pfnCreateInstance) {}
    virtual ~CComClassFactory() = default;
    CComClassFactory(const CComClassFactory&) = delete;
    CComClassFactory& operator=(const CComClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

private:
    ULONG m_dwRef = 0;
    PFNCREATEINSTANCE m_pfnCreateInstance;
};
