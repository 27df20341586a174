#pragma once
// A module's import of one function, pointed elsewhere for a while: calls that the module makes
// through its import table reach the replacement until the patch ends.
#include <windows.h>

// The module's import slot for the function imported by that name, or null.
void** FindImportSlot(HMODULE hmod, const char* pszFunction);

class CImportPatch
{
public:
    CImportPatch(HMODULE hmod, const char* pszFunction, void* pfnReplacement);
    CImportPatch(CImportPatch&& other) noexcept;
    CImportPatch& operator=(CImportPatch&&) = delete;
    CImportPatch(const CImportPatch&) = delete;
    CImportPatch& operator=(const CImportPatch&) = delete;
    ~CImportPatch();

    // False when the module imports no such function: nothing was changed.
    bool Applied() const { return m_ppSlot != nullptr; }
    // What the slot held before, for the replacement to call through.
    void* Original() const { return m_pfnOriginal; }

private:
    void** m_ppSlot = nullptr;
    void* m_pfnOriginal = nullptr;
};
