#include "HostedPane.h"

std::string CHostedPane::Create(const PluginLibrary& library, int cxHost, int cyHost)
{
    m_plugin.Reset(library.CreatePlugin());
    if (!m_plugin)
        return "the class object made no plug-in";
    m_host.Reset(CreateWindowExA(0, "STATIC", "player", WS_POPUP | WS_VISIBLE, 100, 100, cxHost, cyHost, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr));
    if (!m_host)
        return "no player window: error " + std::to_string(GetLastError());
    const HRESULT hr = m_plugin->Create(m_host.Get(), &m_pane);
    if (hr != S_OK)
        return "Create answered " + HrText(hr);
    return std::string();
}

void CHostedPane::Destroy()
{
    if (m_plugin) {
        m_plugin->Destroy();
        m_plugin.Reset();
    }
    m_pane = nullptr;
    m_host.Reset();
}
