#pragma once
// One owner per handle: each holder closes what it holds exactly once.
#include <windows.h>
#include <utility>

template <typename T, typename Traits>
class CHolder
{
public:
    CHolder() = default;
    explicit CHolder(T value) : m_value(value) {}
    CHolder(const CHolder &) = delete;
    CHolder &operator=(const CHolder &) = delete;
    CHolder(CHolder &&other) noexcept : m_value(other.Release()) {}
    CHolder &operator=(CHolder &&other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~CHolder() { Reset(); }

    T Get() const { return m_value; }
    explicit operator bool() const { return m_value != T(); }
    T Release() { return std::exchange(m_value, T()); }
    void Reset(T value = T())
    {
        T old = std::exchange(m_value, value);
        if (old != T())
            Traits::Close(old);
    }

private:
    T m_value = T();
};

struct HandleTraits { static void Close(HANDLE h) { CloseHandle(h); } };
struct WindowTraits { static void Close(HWND hwnd) { DestroyWindow(hwnd); } };
struct ModuleTraits { static void Close(HMODULE hmod) { FreeLibrary(hmod); } };
struct HookTraits { static void Close(HHOOK hhook) { UnhookWindowsHookEx(hhook); } };

using CHandle = CHolder<HANDLE, HandleTraits>;
using CWindow = CHolder<HWND, WindowTraits>;
using CModule = CHolder<HMODULE, ModuleTraits>;
using CHook = CHolder<HHOOK, HookTraits>;

// CreateFile and friends answer INVALID_HANDLE_VALUE where others answer null.
inline HANDLE ValidOrNull(HANDLE h)
{
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}
