#pragma once
// A new plug-in object's pane in a player window of its own, as the player makes one. The pane is
// destroyed and the object released by Destroy or with the holder, the pane before its window.
#include "PluginLibrary.h"

#include <string>

class CHostedPane
{
public:
    CHostedPane() = default;
    CHostedPane(const CHostedPane&) = delete;
    CHostedPane& operator=(const CHostedPane&) = delete;
    ~CHostedPane() { Destroy(); }

    // What failed, or empty once the pane is there; the player's window is cxHost x cyHost.
    std::string Create(const PluginLibrary& library, int cxHost, int cyHost);
    void Destroy();
    HWND Pane() const { return m_pane; }

private:
    CComRef<IWMPPluginUI> m_plugin;
    COwnedWindow m_host;
    HWND m_pane = nullptr;
};
