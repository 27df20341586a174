#include "PartnerLibrary.h"

#include "win32/Module.h"

#include <cstring>

namespace {

volatile SENTRIKSHARED* FindSharedSection(HMODULE hmod)
{
    BYTE* pbBase = reinterpret_cast<BYTE*>(hmod);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pbBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pbBase + pDos->e_lfanew);
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection) {
        if (std::memcmp(pSection->Name, ".Sentrik", 8) == 0 && pSection->Misc.VirtualSize >= sizeof(SENTRIKSHARED))
            return reinterpret_cast<volatile SENTRIKSHARED*>(pbBase + pSection->VirtualAddress);
    }
    return nullptr;
}

} // namespace

bool LoadPartnerLibrary(PARTNERLIBRARY* pLibrary)
{
    HMODULE hmod = LoadLibraryW(BesideProgram(L"Sentrik.dll").c_str());
    if (!hmod)
        return false;
    pLibrary->pfnSetCBTHook = ExportAs<PFNSETCBTHOOK>(hmod, SENTRIK_EXPORT_SETCBTHOOK);
    pLibrary->pfnClearCBTHook = ExportAs<PFNCLEARCBTHOOK>(hmod, SENTRIK_EXPORT_CLEARCBTHOOK);
    pLibrary->pfnSetMostRecentWindow = ExportAs<PFNSETMOSTRECENTWINDOW>(hmod, SENTRIK_EXPORT_SETMOSTRECENTWINDOW);
    pLibrary->pShared = FindSharedSection(hmod);
    return pLibrary->pfnSetCBTHook && pLibrary->pfnClearCBTHook && pLibrary->pfnSetMostRecentWindow && pLibrary->pShared;
}
