#include "win32/ImportPatch.h"

#include "win32/PeImage.h"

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
    auto* pDesc = DirectoryOf<IMAGE_IMPORT_DESCRIPTOR>(hmod, IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (; pDesc && pDesc->Name; ++pDesc) {
        // Without the name table the slots cannot be told apart once they are bound.
        if (!pDesc->OriginalFirstThunk)
            continue;
        auto* pNames = AtRva<IMAGE_THUNK_DATA>(hmod, pDesc->OriginalFirstThunk);
        auto* pSlots = AtRva<IMAGE_THUNK_DATA>(hmod, pDesc->FirstThunk);
        for (; pNames->u1.AddressOfData; ++pNames, ++pSlots) {
            if (IMAGE_SNAP_BY_ORDINAL(pNames->u1.Ordinal))
                continue;
            auto* pByName = AtRva<IMAGE_IMPORT_BY_NAME>(hmod, static_cast<DWORD>(pNames->u1.AddressOfData));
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
