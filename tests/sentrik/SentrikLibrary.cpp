#include "SentrikLibrary.h"
#include "TestPaths.h"

#include <cstring>

CSentrikLibrary::~CSentrikLibrary()
{
    m_module.Reset();
    if (!m_wszCopy.empty())
        DeleteFileW(m_wszCopy.c_str()); // still mapped where the hook was injected: left behind
}

bool CSentrikLibrary::Load(std::string* pszError)
{
    return LoadFrom(SentrikDllPath(), pszError);
}

bool CSentrikLibrary::LoadPrivateCopy(std::string* pszError)
{
    wchar_t wszDir[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, wszDir)) {
        *pszError = "GetTempPath failed";
        return false;
    }
    std::wstring wszCopy = std::wstring(wszDir) + L"sentrik-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount()) + L".dll";
    if (!CopyFileW(SentrikDllPath().c_str(), wszCopy.c_str(), FALSE)) {
        *pszError = "cannot copy " SENTRIK_DLL ": error " + std::to_string(GetLastError());
        return false;
    }
    m_wszCopy = wszCopy;
    return LoadFrom(wszCopy, pszError);
}

bool CSentrikLibrary::LoadFrom(const std::wstring& wszPath, std::string* pszError)
{
    m_module.Reset(LoadLibraryW(wszPath.c_str()));
    if (!m_module) {
        *pszError = "LoadLibrary failed: error " + std::to_string(GetLastError());
        return false;
    }
    SetCBTHook = ExportAs<PFNSETCBTHOOK>("SetCBTHook");
    ClearCBTHook = ExportAs<PFNCLEARCBTHOOK>("ClearCBTHook");
    SetMostRecentWindow = ExportAs<PFNSETMOSTRECENTWINDOW>("SetMostRecentWindow");
    CallWndRetProc = ExportAs<HOOKPROC>(kCallWndRetProcName);
    if (!SetCBTHook || !ClearCBTHook || !SetMostRecentWindow || !CallWndRetProc) {
        *pszError = "an export of the hook library is missing";
        return false;
    }
    return true;
}

const IMAGE_SECTION_HEADER* CSentrikLibrary::SharedSectionHeader() const
{
    const BYTE* pbBase = reinterpret_cast<const BYTE*>(m_module.Get());
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pbBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pbBase + pDos->e_lfanew);
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
        if (std::memcmp(pSection->Name, ".Sentrik", IMAGE_SIZEOF_SHORT_NAME) == 0)
            return pSection;
    return nullptr;
}

volatile SHAREDVIEW* CSentrikLibrary::Shared() const
{
    const IMAGE_SECTION_HEADER* pSection = SharedSectionHeader();
    if (!pSection || pSection->Misc.VirtualSize < sizeof(SHAREDVIEW))
        return nullptr;
    BYTE* pbBase = reinterpret_cast<BYTE*>(m_module.Get());
    return reinterpret_cast<volatile SHAREDVIEW*>(pbBase + pSection->VirtualAddress);
}
