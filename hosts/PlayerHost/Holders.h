/*
 * Scope-bound owners that give back a handle, reference or COM initialisation when they are
 * destroyed. All but ComRef refuse copying, so two holders do not release the same thing. The Out
 * methods release what is held before they lend the address to be filled, which makes a holder
 * reusable. Locals die in reverse order, so what depends on another holder must be declared after
 * it.
 */
#pragma once
// Owning holders for the handles and interface pointers the host touches.
#include <windows.h>
#include <oleauto.h>
#include <utility>

// The pointer constructor does not call AddRef: pass a reference the caller owns, or the count
// ends one short.
template <class T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* p) : m_p(p) {}  // adopts one reference
    ComRef(const ComRef& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    ComRef(ComRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    // The by-value parameter serves both copy and move. The old pointer leaves with it and is
    // released at the end, so self-assignment is harmless.
    ComRef& operator=(ComRef o) noexcept { std::swap(m_p, o.m_p); return *this; }
    ~ComRef() { Reset(); }

    // The member is null before Release runs, so code called back from there does not see the
    // dying pointer.
    void Reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** Out() { Reset(); return &m_p; }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }

    // On success out holds a reference of its own. With nothing held here, out keeps its old
    // content.
    template <class U>
    HRESULT As(ComRef<U>& out) const {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(__uuidof(U), out.OutVoid());
    }

private:
    T* m_p = nullptr;
};

// A null source gives a null BSTR, which SysFreeString accepts; Text turns it into an empty string
// for callers.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* s) : m_s(s ? SysAllocString(s) : nullptr) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_s); }
    BSTR Get() const { return m_s; }
    BSTR* Out() { SysFreeString(m_s); m_s = nullptr; return &m_s; }
    const wchar_t* Text() const { return m_s ? m_s : L""; }

private:
    BSTR m_s = nullptr;
};

class Variant {
public:
    // VariantClear reads the type field, so it must be initialised before Out or the destructor
    // runs.
    Variant() { VariantInit(&m_v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&m_v); }
    VARIANT* Out() { VariantClear(&m_v); return &m_v; }
    const VARIANT& Get() const { return m_v; }

private:
    VARIANT m_v;
};

class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() { if (m_h) RegCloseKey(m_h); }
    LONG Open(HKEY parent, const wchar_t* path, REGSAM sam = KEY_READ) {
        // The earlier key is closed even if the new one then fails to open.
        if (m_h) { RegCloseKey(m_h); m_h = nullptr; }
        return RegOpenKeyExW(parent, path, 0, sam, &m_h);
    }
    HKEY Get() const { return m_h; }

private:
    HKEY m_h = nullptr;
};

// Must outlive the code and objects that come from the module.
class Library {
public:
    Library() = default;
    explicit Library(HMODULE h) : m_h(h) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() { if (m_h) FreeLibrary(m_h); }
    HMODULE Get() const { return m_h; }

private:
    HMODULE m_h = nullptr;
};

// Deselect the object from its DC before this is destroyed, as DeleteObject fails on a selected
// pen, brush or bitmap.
template <class H>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(H h) : m_h(h) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject() { if (m_h) DeleteObject(m_h); }
    H Get() const { return m_h; }

private:
    H m_h = nullptr;
};

class MemoryDc {
public:
    explicit MemoryDc(HDC compatible) : m_h(CreateCompatibleDC(compatible)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() { if (m_h) DeleteDC(m_h); }
    HDC Get() const { return m_h; }

private:
    HDC m_h;
};

class ScreenDc {
public:
    ScreenDc() : m_h(GetDC(nullptr)) {}
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    ~ScreenDc() { if (m_h) ReleaseDC(nullptr, m_h); }
    HDC Get() const { return m_h; }

private:
    HDC m_h;
};

// Puts the earlier object back, so it must be destroyed before both the DC and the object it
// selected.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(SelectObject(dc, obj)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() { if (m_old) SelectObject(m_dc, m_old); }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

class OwnedWindow {
public:
    OwnedWindow() = default;
    explicit OwnedWindow(HWND h) : m_h(h) {}
    OwnedWindow(const OwnedWindow&) = delete;
    OwnedWindow& operator=(const OwnedWindow&) = delete;
    ~OwnedWindow() { Reset(); }
    // Destroying a parent destroys its children too, so the handle may already be dead; IsWindow
    // passes over that case.
    void Reset(HWND h = nullptr) { if (m_h && IsWindow(m_h)) DestroyWindow(m_h); m_h = h; }
    HWND Get() const { return m_h; }

private:
    HWND m_h = nullptr;
};

class ComApartment {
public:
    ComApartment() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // S_FALSE, for a thread already initialised, is a success too and needs its own
    // CoUninitialize; a failed call must not have one.
    ~ComApartment() { if (SUCCEEDED(m_hr)) CoUninitialize(); }
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};
