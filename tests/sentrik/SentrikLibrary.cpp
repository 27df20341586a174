#include "SentrikLibrary.h"
#include "TestPaths.h"

CSentrikLibrary::~CSentrikLibrary()
{
    Unload();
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
    if (!CSentrikModule::Load(wszPath)) {
        *pszError = Module() ? "an export of the hook library is missing"
                             : "LoadLibrary failed: error " + std::to_string(GetLastError());
        return false;
    }
    CallWndRetProc = ExportAs<HOOKPROC>(kCallWndRetProcName);
    if (!CallWndRetProc) {
        *pszError = "an export of the hook library is missing";
        return false;
    }
    return true;
}
