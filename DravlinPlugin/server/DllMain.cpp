// Entry point and the four exports of the in-process server.
#include <windows.h>
#include "kit/Module.h"

ObjectMapEntry* GetObjectMap();

namespace {

// Running players reread their list of UI plug-ins when they see this.
void NotifyPluginAddRemove()
{
    UINT uMsg = ::RegisterWindowMessageA("WMPlayer_PluginAddRemove");
    if (uMsg)
        ::PostMessageA(HWND_BROADCAST, uMsg, 0, 0);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_Module.Init(GetObjectMap(), hInstance);
        ::DisableThreadLibraryCalls(hInstance);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        g_Module.Term();
    }
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    if (g_Module.GetLockCount() != 0)
        return S_FALSE;
    // Normally gone with the last lock already; not if the last window object went while its
    // window was still being destroyed.
    kit::UnregisterDefaultWindowClass();
    return S_OK;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return g_Module.GetClassObject(rclsid, riid, ppv);
}

STDAPI DllRegisterServer()
{
    HRESULT hr = g_Module.RegisterServer();
    NotifyPluginAddRemove();
    return hr;
}

STDAPI DllUnregisterServer()
{
    HRESULT hr = g_Module.UnregisterServer();
    NotifyPluginAddRemove();
    return hr;
}
