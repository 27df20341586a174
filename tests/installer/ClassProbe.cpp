// Creates the plug-in class the way a player does, through the registered InprocServer32 only,
// and reports on stdout what happened:
//   create 0x........    HRESULT of CoCreateInstance
//   pluginui 0x........  HRESULT of QueryInterface for IWMPPluginUI
//   module <path>        the file the class was loaded from
// Exit code 0 only when both calls succeeded.
//
// With --window it instead shows and activates a window of its own for half a second, as a hooked
// program would, and prints "loaded <path>" for every module it then has loaded (what a global
// hook brought into it among them).
#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>
#include <cstdio>
#include <cstring>

#include "win32/Com.h"
#include "win32/Holder.h"

namespace {
const CLSID kClsidPlugin = {0x98087140, 0x3C14, 0x4A0F, {0x98, 0xA8, 0xA7, 0x25, 0x35, 0x96, 0x0E, 0xD8}};
const IID kIidPluginUI = {0x4C5E8F9F, 0xAD3E, 0x4BF9, {0x97, 0x53, 0xFC, 0xD3, 0x0D, 0x6D, 0x38, 0xDD}};
}

int ShowWindowAndListModules()
{
    COwnedWindow window(CreateWindowExW(0, L"STATIC", L"installer probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!window) return 3;
    ShowWindow(window.Get(), SW_SHOWNORMAL);
    SetForegroundWindow(window.Get());
    const DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < 500) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    CFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0));
    if (!snapshot) return 3;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL f = Module32FirstW(snapshot.Get(), &entry); f; f = Module32NextW(snapshot.Get(), &entry))
        std::printf("loaded %ls\n", entry.szExePath);
    std::fflush(stdout);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--window") == 0) return ShowWindowAndListModules();
    CComApartment apartment;
    if (FAILED(apartment.Result())) return 3;
    CComRef<IUnknown> unknown;
    HRESULT hrCreate = CoCreateInstance(kClsidPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, unknown.OutVoid());
    HRESULT hrUI = E_UNEXPECTED;
    wchar_t wszModule[MAX_PATH] = L"";
    if (SUCCEEDED(hrCreate)) {
        CComRef<IUnknown> ui;
        hrUI = unknown->QueryInterface(kIidPluginUI, ui.OutVoid());
        if (HMODULE hmod = GetModuleHandleW(L"DravlinPlugin.dll")) GetModuleFileNameW(hmod, wszModule, MAX_PATH);
    }
    std::printf("create 0x%08lX\npluginui 0x%08lX\nmodule %ls\n", static_cast<unsigned long>(hrCreate),
                static_cast<unsigned long>(hrUI), wszModule);
    std::fflush(stdout);
    return SUCCEEDED(hrCreate) && SUCCEEDED(hrUI) ? 0 : 1;
}
