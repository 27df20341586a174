#include "kit/Module.h"
#include <new>
#include <string>
#include "kit/ClassFactory.h"
#include "kit/Registrar.h"
#include "kit/Window.h"

namespace {

const size_t c_cchLongestPath = 0x10000;

// A failure that left no error code must not read as success.
HRESULT LastErrorResult()
{
    DWORD dwError = ::GetLastError();
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}

} // namespace

HRESULT CComModule::Init(ObjectMapEntry* pObjMap, HINSTANCE hInst)
{
    m_hInst = hInst;
    m_pObjMap = pObjMap;
    if (!::InitializeCriticalSectionAndSpinCount(&m_csObjMap, 0))
        return HRESULT_FROM_WIN32(::GetLastError());
    m_bCsInitialized = true;
    return S_OK;
}

void CComModule::Term()
{
    for (ObjectMapEntry* pEntry = m_pObjMap; pEntry && pEntry->pclsid; ++pEntry)
        pEntry->spClassFactory.Release();
    if (m_bCsInitialized) {
        ::DeleteCriticalSection(&m_csObjMap);
        m_bCsInitialized = false;
    }
    m_pObjMap = nullptr;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) // NOLINT(bugprone-easily-swappable-parameters): the order of DllGetClassObject
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    for (ObjectMapEntry* pEntry = m_pObjMap; pEntry && pEntry->pclsid; ++pEntry) {
        if (*pEntry->pclsid != rclsid)
            continue;
        if (!pEntry->spClassFactory) {
            if (!m_bCsInitialized)
                return E_UNEXPECTED;
            HRESULT hr = S_OK;
            ::EnterCriticalSection(&m_csObjMap);
            if (!pEntry->spClassFactory) {
                auto pFactory = new (std::nothrow) CComClassFactory(pEntry->pfnCreateInstance);
                if (pFactory)
                    pEntry->spClassFactory = static_cast<IUnknown*>(pFactory);
                else
                    hr = E_OUTOFMEMORY;
            }
            ::LeaveCriticalSection(&m_csObjMap);
            if (FAILED(hr))
                return hr;
        }
        return pEntry->spClassFactory->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComModule::RegisterServer()
{
    HRESULT hr = S_OK;
    for (ObjectMapEntry* pEntry = m_pObjMap; pEntry && pEntry->pclsid && SUCCEEDED(hr); ++pEntry)
        hr = pEntry->pfnUpdateRegistry(TRUE);
    return hr;
}

HRESULT CComModule::UnregisterServer()
{
    HRESULT hr = S_OK;
    for (ObjectMapEntry* pEntry = m_pObjMap; pEntry && pEntry->pclsid && SUCCEEDED(hr); ++pEntry)
        hr = pEntry->pfnUpdateRegistry(FALSE);
    return hr;
}

HRESULT CComModule::UpdateRegistryFromResource(UINT nResID, BOOL bRegister) // NOLINT(bugprone-easily-swappable-parameters): the resource, then the direction, as the server's exports call it
{
    HRSRC hrsrc = ::FindResourceA(m_hInst, MAKEINTRESOURCEA(nResID), "REGISTRY");
    if (!hrsrc)
        return LastErrorResult();
    HGLOBAL hglob = ::LoadResource(m_hInst, hrsrc);
    DWORD cbScript = ::SizeofResource(m_hInst, hrsrc);
    auto pszScript = hglob ? static_cast<LPCSTR>(::LockResource(hglob)) : nullptr;
    if (!pszScript)
        return LastErrorResult();

    // Read in wide form: a folder name outside the ANSI code page must be registered as it is.
    try {
        std::wstring strPath(MAX_PATH, L'\0');
        for (;;) {
            DWORD cch = ::GetModuleFileNameW(m_hInst, &strPath[0], static_cast<DWORD>(strPath.size()));
            if (cch == 0)
                return LastErrorResult();
            if (cch < strPath.size()) {
                strPath.resize(cch);
                break;
            }
            // Longer than any path the system can load from: nothing is written.
            if (strPath.size() >= c_cchLongestPath)
                return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
            strPath.resize(strPath.size() * 2);
        }
        return kit::RunRegistrationScript(pszScript, cbScript, strPath.c_str(), bRegister);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
