#pragma once
// The module: its instance handle, the lock count of live objects and server locks, and the
// object map, a table with one entry per creatable class.
#include <windows.h>
#include <unknwn.h>
#include "ComPtr.h"
#include "WindowClass.h"

struct ObjectMapEntry
{
    using PfnUpdateRegistry = HRESULT(WINAPI*)(BOOL bRegister);
    using PfnCreateInstance = HRESULT(WINAPI*)(IUnknown* pUnkOuter, REFIID riid, void** ppv);

    const CLSID* pclsid;
    PfnUpdateRegistry pfnUpdateRegistry;
    PfnCreateInstance pfnCreateInstance;
    CComPtr<IUnknown> spClassFactory; // made on first request, kept until the module ends
};

// clang-format off: the macros are laid out as the code they expand into
#define BEGIN_OBJECT_MAP(x) static ObjectMapEntry x[] = {
#define OBJECT_ENTRY(clsid, theClass) \
    {&clsid, &theClass::UpdateRegistry, &theClass::CreateInstance, {}}, // NOLINT(bugprone-macro-parentheses): a class name before :: cannot take parentheses
#define END_OBJECT_MAP()              \
    {                                 \
        nullptr, nullptr, nullptr, {} \
    }                                 \
    }                                 \
    ;
// clang-format on

class CComModule
{
public:
    CComModule() = default;
    CComModule(const CComModule&) = delete;
    CComModule& operator=(const CComModule&) = delete;

    HRESULT Init(ObjectMapEntry* pObjMap, HINSTANCE hInst);
    void Term();

    HINSTANCE GetModuleInstance() const { return m_hInst; }

    LONG Lock() { return ++m_nLockCnt; }
    // The last lock taken back means no object and no window object of the module is left: its
    // window class goes then, outside the loader lock, so that an unload leaves none behind.
    LONG Unlock()
    {
        const LONG nLeft = --m_nLockCnt;
        if (nLeft == 0)
            kit::UnregisterDefaultWindowClass();
        return nLeft;
    }
    LONG GetLockCount() const { return m_nLockCnt; }

    HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    HRESULT UpdateRegistryFromResource(UINT nResID, BOOL bRegister);

private:
    HINSTANCE m_hInst = nullptr;
    ObjectMapEntry* m_pObjMap = nullptr;
    LONG m_nLockCnt = 0;
    CRITICAL_SECTION m_csObjMap = {};
    bool m_bCsInitialized = false;
};

// Defined by the server: the one module of this DLL.
extern CComModule g_Module;

// One lock on the module for as long as the holder lives.
class CModuleLock
{
public:
    CModuleLock() { g_Module.Lock(); }
    ~CModuleLock() { g_Module.Unlock(); }
    CModuleLock(const CModuleLock&) = delete;
    CModuleLock& operator=(const CModuleLock&) = delete;
};
