#include "ImportHooks.h"

#include <cstring>

namespace {

std::vector<HGDIOBJ> g_made;
size_t g_total = 0;

void Note(HGDIOBJ h) {
    if (!h) return;
    g_made.push_back(h);
    ++g_total;
}

decltype(&LoadImageA) g_LoadImageA;
decltype(&CreateBitmap) g_CreateBitmap;
decltype(&CreateCompatibleBitmap) g_CreateCompatibleBitmap;
decltype(&CreateCompatibleDC) g_CreateCompatibleDC;
decltype(&CreateSolidBrush) g_CreateSolidBrush;
decltype(&GetIconInfo) g_GetIconInfo;

HANDLE WINAPI WatchLoadImageA(HINSTANCE i, LPCSTR n, UINT t, int cx, int cy, UINT f) {
    HANDLE h = g_LoadImageA(i, n, t, cx, cy, f);
    if (t == IMAGE_BITMAP) Note(h);
    return h;
}
HBITMAP WINAPI WatchCreateBitmap(int w, int h, UINT p, UINT b, const void* bits) {
    HBITMAP r = g_CreateBitmap(w, h, p, b, bits);
    Note(r);
    return r;
}
HBITMAP WINAPI WatchCreateCompatibleBitmap(HDC dc, int w, int h) {
    HBITMAP r = g_CreateCompatibleBitmap(dc, w, h);
    Note(r);
    return r;
}
HDC WINAPI WatchCreateCompatibleDC(HDC dc) {
    HDC r = g_CreateCompatibleDC(dc);
    Note(r);
    return r;
}
HBRUSH WINAPI WatchCreateSolidBrush(COLORREF c) {
    HBRUSH r = g_CreateSolidBrush(c);
    Note(r);
    return r;
}
BOOL WINAPI WatchGetIconInfo(HICON icon, PICONINFO info) {
    BOOL ok = g_GetIconInfo(icon, info);
    if (ok && info) {
        Note(info->hbmMask);
        Note(info->hbmColor);
    }
    return ok;
}

struct Hook {
    const char* name;
    void* replacement;
    void** original;
};

Hook g_hooks[] = {
    {"LoadImageA", reinterpret_cast<void*>(&WatchLoadImageA), reinterpret_cast<void**>(&g_LoadImageA)},
    {"CreateBitmap", reinterpret_cast<void*>(&WatchCreateBitmap), reinterpret_cast<void**>(&g_CreateBitmap)},
    {"CreateCompatibleBitmap", reinterpret_cast<void*>(&WatchCreateCompatibleBitmap),
     reinterpret_cast<void**>(&g_CreateCompatibleBitmap)},
    {"CreateCompatibleDC", reinterpret_cast<void*>(&WatchCreateCompatibleDC), reinterpret_cast<void**>(&g_CreateCompatibleDC)},
    {"CreateSolidBrush", reinterpret_cast<void*>(&WatchCreateSolidBrush), reinterpret_cast<void**>(&g_CreateSolidBrush)},
    {"GetIconInfo", reinterpret_cast<void*>(&WatchGetIconInfo), reinterpret_cast<void**>(&g_GetIconInfo)},
};

void WriteSlot(void** slot, void* value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
}

// Calls fn(slot, hook) for each import slot of the module that names one of the hooks.
template <class Fn>
int ForEachSlot(HMODULE module, Fn fn) {
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return 0;
    int found = 0;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (!desc->OriginalFirstThunk) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (auto& hook : g_hooks) {
                if (strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) != 0) continue;
                fn(reinterpret_cast<void**>(&slots->u1.Function), hook);
                ++found;
            }
        }
    }
    return found;
}

}  // namespace

bool GdiWatch::Install(HMODULE module) {
    if (m_module || !module) return false;
    int found = ForEachSlot(module, [](void** slot, Hook& hook) {
        *hook.original = *slot;
        WriteSlot(slot, hook.replacement);
    });
    if (found) m_module = module;
    return found > 0;
}

void GdiWatch::Uninstall() {
    if (!m_module) return;
    ForEachSlot(m_module, [](void** slot, Hook& hook) { WriteSlot(slot, *hook.original); });
    m_module = nullptr;
}

std::vector<HGDIOBJ> GdiWatch::Take() {
    std::vector<HGDIOBJ> made;
    made.swap(g_made);
    return made;
}

size_t GdiWatch::TotalMade() const { return g_total; }
