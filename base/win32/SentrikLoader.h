#pragma once
// Sentrik.dll loaded at run time, as any host may load it: by path, its three functions looked up
// by the SDK's export names into the SDK's pointer types, and its shared section found through the
// loaded image's own section table. Needs the SDK's include folder (the SentrikHeader target).
#include <windows.h>

#include <string>

#include "Sentrik.h"
#include "win32/Holder.h"
#include "win32/Module.h"
#include "win32/PeImage.h"

class CSentrikModule
{
public:
    CSentrikModule() = default;
    CSentrikModule(const CSentrikModule&) = delete;
    CSentrikModule& operator=(const CSentrikModule&) = delete;

    // False when the library does not load (GetLastError tells why) or lacks one of the three.
    bool Load(const std::wstring& strPath)
    {
        m_module.Reset(LoadLibraryW(strPath.c_str()));
        if (!m_module)
            return false;
        SetCBTHook = ExportAs<PFNSETCBTHOOK>(m_module.Get(), SENTRIK_EXPORT_SETCBTHOOK);
        ClearCBTHook = ExportAs<PFNCLEARCBTHOOK>(m_module.Get(), SENTRIK_EXPORT_CLEARCBTHOOK);
        SetMostRecentWindow = ExportAs<PFNSETMOSTRECENTWINDOW>(m_module.Get(), SENTRIK_EXPORT_SETMOSTRECENTWINDOW);
        return SetCBTHook && ClearCBTHook && SetMostRecentWindow;
    }
    void Unload()
    {
        SetCBTHook = nullptr;
        ClearCBTHook = nullptr;
        SetMostRecentWindow = nullptr;
        m_module.Reset();
    }

    HMODULE Module() const { return m_module.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_module); }

    const IMAGE_SECTION_HEADER* SharedSectionHeader() const
    {
        return m_module ? FindSection(m_module.Get(), ".Sentrik") : nullptr;
    }
    // The shared section seen as T, null when there is none or it is smaller than T.
    template <class T>
    volatile T* Shared() const
    {
        const IMAGE_SECTION_HEADER* pSection = SharedSectionHeader();
        if (!pSection || pSection->Misc.VirtualSize < sizeof(T))
            return nullptr;
        return AtRva<volatile T>(m_module.Get(), pSection->VirtualAddress);
    }

    PFNSETCBTHOOK SetCBTHook = nullptr;
    PFNCLEARCBTHOOK ClearCBTHook = nullptr;
    PFNSETMOSTRECENTWINDOW SetMostRecentWindow = nullptr;

private:
    CModule m_module;
};
