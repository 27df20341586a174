#include "ImportHooks.h"

#include <utility>

namespace {

std::vector<HGDIOBJ> g_made;
size_t g_total = 0;

void Note(HGDIOBJ h)
{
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

HANDLE WINAPI WatchLoadImageA(HINSTANCE i, LPCSTR n, UINT t, int cx, int cy, UINT f)
{
    HANDLE h = g_LoadImageA(i, n, t, cx, cy, f);
    if (t == IMAGE_BITMAP) Note(h);
    return h;
}
HBITMAP WINAPI WatchCreateBitmap(int w, int h, UINT p, UINT b, const void* bits)
{
    HBITMAP r = g_CreateBitmap(w, h, p, b, bits);
    Note(r);
    return r;
}
HBITMAP WINAPI WatchCreateCompatibleBitmap(HDC dc, int w, int h)
{
    HBITMAP r = g_CreateCompatibleBitmap(dc, w, h);
    Note(r);
    return r;
}
HDC WINAPI WatchCreateCompatibleDC(HDC dc)
{
    HDC r = g_CreateCompatibleDC(dc);
    Note(r);
    return r;
}
HBRUSH WINAPI WatchCreateSolidBrush(COLORREF c)
{
    HBRUSH r = g_CreateSolidBrush(c);
    Note(r);
    return r;
}
BOOL WINAPI WatchGetIconInfo(HICON icon, PICONINFO info)
{
    BOOL ok = g_GetIconInfo(icon, info);
    if (ok && info) {
        Note(info->hbmMask);
        Note(info->hbmColor);
    }
    return ok;
}

struct Hook
{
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

} // namespace

bool GdiWatch::Install(HMODULE module)
{
    if (!m_patches.empty() || !module) return false;
    for (auto& hook : g_hooks) {
        CImportPatch patch(module, hook.name, hook.replacement);
        if (!patch.Applied()) continue;
        *hook.original = patch.Original();
        m_patches.push_back(std::move(patch));
    }
    return !m_patches.empty();
}

void GdiWatch::Uninstall() { m_patches.clear(); }

std::vector<HGDIOBJ> GdiWatch::Take()
{
    std::vector<HGDIOBJ> made;
    made.swap(g_made);
    return made;
}

size_t GdiWatch::TotalMade() const { return g_total; }
