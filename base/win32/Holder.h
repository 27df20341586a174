#pragma once
// One owner per handle: a holder frees what it holds exactly once, and only the traits know how.
// Traits give the type, its empty value, the test for it and the call that frees it.
#include <windows.h>

#include <cstdio>
#include <utility>

template <class Traits>
class CHolder
{
public:
    using Type = typename Traits::Type;

    CHolder() = default;
    explicit CHolder(Type value) : m_value(std::move(value)) {}
    CHolder(CHolder&& other) noexcept : m_value(other.Detach()) {}
    CHolder& operator=(CHolder&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    CHolder(const CHolder&) = delete;
    CHolder& operator=(const CHolder&) = delete;
    ~CHolder() { Reset(); }

    const Type& Get() const { return m_value; }
    explicit operator bool() const { return !Traits::IsEmpty(m_value); }
    Type Detach() { return std::exchange(m_value, Traits::Empty()); }
    void Reset(Type value = Traits::Empty())
    {
        Type old = std::exchange(m_value, std::move(value));
        if (!Traits::IsEmpty(old))
            Traits::Free(old);
    }
    // For out parameters: what was held is freed first.
    Type* Out()
    {
        Reset();
        return &m_value;
    }

private:
    Type m_value = Traits::Empty();
};

// Handles whose empty value is null.
template <class T>
struct NullEmptyTraits
{
    using Type = T;
    static Type Empty() { return nullptr; }
    static bool IsEmpty(Type value) { return value == nullptr; }
};

struct HandleTraits : NullEmptyTraits<HANDLE>
{
    static void Free(HANDLE h) { CloseHandle(h); }
};
struct ModuleTraits : NullEmptyTraits<HMODULE>
{
    static void Free(HMODULE hmod) { FreeLibrary(hmod); }
};
struct HookTraits : NullEmptyTraits<HHOOK>
{
    static void Free(HHOOK hhook) { UnhookWindowsHookEx(hhook); }
};
struct RegKeyTraits : NullEmptyTraits<HKEY>
{
    static void Free(HKEY hkey) { RegCloseKey(hkey); }
};

// Memory the system handed out with LocalAlloc (CommandLineToArgvW, FormatMessage).
template <class T>
struct LocalTraits : NullEmptyTraits<T>
{
    static void Free(T p) { LocalFree(p); }
};

// A C runtime stream (_wfopen).
struct StdioTraits : NullEmptyTraits<FILE*>
{
    static void Free(FILE* pFile) { fclose(pFile); }
};

// Pages of VirtualAlloc.
struct VirtualMemoryTraits : NullEmptyTraits<void*>
{
    static void Free(void* pv) { VirtualFree(pv, 0, MEM_RELEASE); }
};

// CreateFile answers INVALID_HANDLE_VALUE where others answer null: both are empty here.
struct FileTraits
{
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(Type value) { return value == INVALID_HANDLE_VALUE || value == nullptr; }
    static void Free(Type value) { CloseHandle(value); }
};

// A FindFirstFileW search, empty as INVALID_HANDLE_VALUE.
struct FindTraits
{
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(Type value) { return value == INVALID_HANDLE_VALUE; }
    static void Free(Type value) { FindClose(value); }
};

// A window may be gone already (its parent took it along): only a live one is destroyed.
struct WindowTraits : NullEmptyTraits<HWND>
{
    static void Free(Type value)
    {
        if (IsWindow(value))
            DestroyWindow(value);
    }
};

using CHandle = CHolder<HandleTraits>;
using CFile = CHolder<FileTraits>;
using CFind = CHolder<FindTraits>;
using CStdioFile = CHolder<StdioTraits>;
using CVirtualMemory = CHolder<VirtualMemoryTraits>;
using COwnedWindow = CHolder<WindowTraits>;
using CModule = CHolder<ModuleTraits>;
using CHook = CHolder<HookTraits>;
template <class T>
using CLocal = CHolder<LocalTraits<T>>;
