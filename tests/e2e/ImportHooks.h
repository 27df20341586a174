#pragma once
// Watches the GDI objects one module makes, by redirecting its imports of the calls that make them.
// The soak uses it to check each object itself once the plug-in says it is done with it.
#include <windows.h>

#include <vector>

#include "win32/ImportPatch.h"

class GdiWatch
{
public:
    // Redirects the module's imports; false when none of them could be found.
    bool Install(HMODULE module);
    void Uninstall();
    ~GdiWatch() { Uninstall(); }

    // Handles made since the last Take, in order.
    std::vector<HGDIOBJ> Take();
    size_t TotalMade() const;

private:
    std::vector<CImportPatch> m_patches;
};
