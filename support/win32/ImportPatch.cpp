#include "win32/ImportPatch.h"

#include <cstring>
#include <utility>

namespace {

void WriteSlot(void** ppSlot, void* pValue)
{
    DWORD dwOld = 0;
    VirtualProtect(ppSlot, sizeof(void*), PAGE_READWRITE, &dwOld);
    *ppSlot = pValue;
    VirtualProtect(ppSlot, sizeof(void*), dwOld, &dwOld);
}

} // namespace

void** FindImportSlot(HMODULE hmod, const char* pszFunction)
{
    if (!hmod || !pszFunction)
        return nullptr;
    auto* pbBase = reinterpret_cast<BYTE*>(hmod);
    auto* pDos = reinterpret_cast<IMAGE_DOS_HEADER*>(pbBase);
    auto* pNt = reinterpret_cast<IMAGE_NT_HEADERS*>(pbBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress)
        return nullptr;
    for (auto* pDesc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pbBase + dir.VirtualAddress); pDesc->Name; ++pDesc) {
        // Without the name table the slots cannot be told apart once they are bound.
        if (!pDesc->OriginalFirstThunk)
            continue;
        auto* pNames = reinterpret_cast<IMAGE_THUNK_DATA*>(pbBase + pDesc->OriginalFirstThunk);
        auto* pSlots = reinterpret_cast<IMAGE_THUNK_DATA*>(pbBase + pDesc->FirstThunk);
        for (; pNames->u1.AddressOfData; ++pNames, ++pSlots) {
            if (IMAGE_SNAP_BY_ORDINAL(pNames->u1.Ordinal))
                continue;
            auto* pByName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(pbBase + pNames->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(pByName->Name), pszFunction) == 0)
                return reinterpret_cast<void**>(&pSlots->u1.Function);
        }
    }
    return nullptr;
}

CImportPatch::CImportPatch(HMODULE hmod, const char* pszFunction, void* pfnReplacement)
    : m_ppSlot(FindImportSlot(hmod, pszFunction))
{
    if (!m_ppSlot)
        return;
    m_pfnOriginal = *m_ppSlot;
    WriteSlot(m_ppSlot, pfnReplacement);
}

CImportPatch::CImportPatch(CImportPatch&& other) noexcept
    : m_ppSlot(std::exchange(other.m_ppSlot, nullptr)), m_pfnOriginal(other.m_pfnOriginal)
{
}

CImportPatch::~CImportPatch()
{
    if (m_ppSlot)
        WriteSlot(m_ppSlot, m_pfnOriginal);
}
